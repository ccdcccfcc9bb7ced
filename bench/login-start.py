#!/usr/bin/env python3
"""Start-up to the login page: from starting the installed launcher (no switch) to
the first completed load of its login page, against bare-webview loading the same
page, in alternating runs. Prints each side's median and their ratio, then where
the launcher's time goes: the median moment of each step its processes log.

  bench/login-start.py PROGRAM BARE_WEBVIEW LOGIN_URL RUNS

The environment (display, homes, Portal.ini) comes from the caller, as
bench/main-flow.sh sets it up.
"""
import os
import re
import select
import statistics
import subprocess
import sys
import time

import common

program, bare, login_url, runs = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])

# The steps, as (name, pattern of a log line); the first line that matches counts.
STEPS = [
    ("launcher: main() reached", re.compile(r"orvane\.app: start QList\(\"[^\"]*\"\)$")),
    ("launcher: network reachable", re.compile(r"orvane\.app: network reachable; mode 3")),
    ("launcher: main window listening", re.compile(r"orvane\.mainwnd: main window")),
    ("launcher: tab process started", re.compile(r"orvane\.mainwnd: tab process")),
    ("tab: main() reached", re.compile(r"orvane\.app: start .*/newgm")),
    ("tab: network reachable", re.compile(r"orvane\.app: network reachable; mode 6")),
    ("tab: web profile ready", re.compile(r"orvane\.web: profile")),
    ("tab: login page requested", re.compile(r"orvane\.web: navigate")),
    ("tab: login background ready", re.compile(r"orvane\.web: login background ready")),
    ("tab: login page loaded", re.compile(r"orvane\.web: login page loaded")),
]
LOG_LINE = re.compile(r"^\s*(\d+\.\d+) ")


def settle():
    """Waits until no process of the program and no engine helper is left, then
    a little more, so that one run's ending does not slow the next one's start."""
    for pattern in ("^" + program, "QtWebEngineProcess"):
        while subprocess.run(["pgrep", "-f", pattern], stdout=subprocess.DEVNULL).returncode == 0:
            time.sleep(0.1)
    time.sleep(0.5)


BARE_STEPS = [
    ("bare: main() reached", re.compile(r"^step main\(\) reached")),
    ("bare: application object made", re.compile(r"^step application object made")),
    ("bare: page requested (view and profile made)", re.compile(r"^step page requested")),
]


def run(argv, env, until, steps=(), stamped=True):
    """Starts argv, reads its output until a line contains `until`; returns the
    seconds to that line and, for each step, the seconds to its first line (by the
    line's own time stamp, on the monotonic clock)."""
    start = time.monotonic()
    p = subprocess.Popen(argv, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                         start_new_session=True)
    seen, result, buf = {}, None, b""
    deadline = start + 60
    while result is None and time.monotonic() < deadline:
        r, _, _ = select.select([p.stdout], [], [], 1)
        if not r:
            continue
        chunk = os.read(p.stdout.fileno(), 65536)
        if not chunk:
            break
        now = time.monotonic()
        buf += chunk
        *lines, buf = buf.split(b"\n")
        for raw in lines:
            line = raw.decode("utf-8", "replace")
            m = LOG_LINE.match(line)
            for name, pattern in steps:
                if name not in seen and pattern.search(line) and (m or not stamped):
                    seen[name] = (float(m.group(1)) if stamped else now) - start
            if until in line:
                result = now - start
                break
    common.stop(p)
    common.kill_matching("^" + program)
    common.kill_matching("QtWebEngineProcess")
    settle()
    return result, seen


env = dict(os.environ)
launcher_env = dict(env, QT_LOGGING_RULES="orvane.*.debug=true",
                    QT_MESSAGE_PATTERN="%{time boot} %{pid} %{category}: %{message}")
settle()
launcher_times, bare_times = [], []
steps = {name: [] for name, _ in STEPS + BARE_STEPS}
for _ in range(runs):
    t, seen = run([program], launcher_env, "login page loaded", STEPS)
    if t is not None:
        launcher_times.append(t)
        for name, at in seen.items():
            steps[name].append(at)
    t, seen = run([bare, login_url], env, "loaded", BARE_STEPS, stamped=False)
    if t is not None:
        bare_times.append(t)
        for name, at in seen.items():
            steps[name].append(at)


def ms(values):
    return " ".join(f"{v * 1000:.0f}" for v in values)


if not launcher_times or not bare_times:
    print("no completed runs")
    sys.exit(1)
lm, bm = statistics.median(launcher_times), statistics.median(bare_times)
print(f"launcher: {ms(launcher_times)} ms  median {lm * 1000:.0f} ms")
print(f"bare:     {ms(bare_times)} ms  median {bm * 1000:.0f} ms")
print(f"ratio launcher/bare: {lm / bm:.2f} (target at most 1.25)")
print("where the time goes (median ms from the start; the bare program's steps as their lines arrive):")
for at, name in sorted((statistics.median(v), name) for name, v in steps.items() if v):
    print(f"  {at * 1000:6.0f}  {name}")

#!/usr/bin/env python3
"""Input latency and frame rate of a page in a game tab, against a bare web view of
exactly the game area's size, on a 1600x900 Xvfb screen with openbox.

For each page (heavy: a canvas over the whole area redrawn every frame with a few
hundred sprites; light: one small moving square) and each side, in alternating
runs: clicks (xdotool) to the page's mousedown, key presses to its keydown, and the
frames a second the page draws while nobody touches it. The page stamps every
event with its own clock (Date.now()) and sends it to this script's server.

  bench/input-latency.py [--runs N] [--presses N] [--sprites N] [--pages heavy,light,phaser]
                         [--profile SECONDS] [--load N] [--hold] ...   (--help tells all)

Needs build/quillet3, build/orvane-portal and build/bare-webview. Each side also
logs how long after the X server's time stamp every key and click reached its
window, which tells a wait before the page's process from one inside the engine.
Other work on the machine shows in the figures: run it on a quiet machine.
"""
import argparse
import http.server
import json
import os
import queue
import re
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse
import urllib.request

from common import BUILD, ROOT, kill_matching, portal_ini, stop

PAGES = os.path.join(ROOT, "bench", "pages")

ap = argparse.ArgumentParser()
ap.add_argument("--runs", type=int, default=2, help="runs per side and page")
ap.add_argument("--presses", type=int, default=10, help="key presses and clicks per run")
ap.add_argument("--sprites", type=int, default=250, help="sprites of the heavy pages")
ap.add_argument("--hold", action="store_true",
                help="stop once the launcher's tab shows the first page and print its pids, for a profiler")
ap.add_argument("--profile", type=int, default=0, metavar="SECONDS",
                help="perf record -g the page's process (the tab process; bare-webview) for SECONDS "
                     "while nobody touches the page; the data goes to build/bench-input-<side>.perf")
ap.add_argument("--load", type=int, default=0,
                help="busy processes at normal priority beside the page, as a player's other programs")
ap.add_argument("--renice", type=int, default=None,
                help="set every thread of the launcher's processes to this nice value once the tab shows (a diagnosis)")
ap.add_argument("--pages", default="heavy,light",
                help="heavy (canvas, --sprites), light (one small square), phaser (Phaser 3 from npm, installed "
                     "into build/bench-npm on first use)")
ap.add_argument("--launcher-env", action="append", default=[], metavar="NAME=VALUE",
                help="an environment variable for the launcher only (LD_PRELOAD of a probe, say)")
args = ap.parse_args()

marks = queue.Queue()

# Phaser, a real game engine, from the npm registry, installed once into build/.
PHASER = os.path.join(BUILD, "bench-npm", "node_modules", "phaser", "dist", "phaser.min.js")
if "phaser" in args.pages and not os.path.exists(PHASER):
    os.makedirs(os.path.dirname(os.path.dirname(os.path.dirname(os.path.dirname(PHASER)))), exist_ok=True)
    subprocess.run(["npm", "install", "--no-audit", "--no-fund", "--prefix", os.path.join(BUILD, "bench-npm"),
                    "phaser@3.90"], check=True, stdout=subprocess.DEVNULL)


class Handler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        u = urllib.parse.urlsplit(self.path)
        if u.path == "/mark":
            q = dict(urllib.parse.parse_qsl(u.query))
            q["at"] = time.time()
            marks.put(q)
            self.send_response(204)
            self.end_headers()
            return
        name = os.path.basename(u.path)
        path = PHASER if name == "phaser.min.js" else os.path.join(PAGES, name)
        if not name or not os.path.isfile(path):
            self.send_response(404)
            self.end_headers()
            return
        body = open(path, "rb").read()
        self.send_response(200)
        self.send_header("Content-Type", "text/html; charset=utf-8")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *a):
        pass


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
threading.Thread(target=server.serve_forever, daemon=True).start()
page_base = f"http://127.0.0.1:{server.server_address[1]}"

work = tempfile.mkdtemp(prefix="orvane-bench-input-")
procs = []


def spawn(argv, env=None, log=None):
    out = open(log, "ab") if log else subprocess.DEVNULL
    p = subprocess.Popen(argv, env=env, start_new_session=True, stdout=out, stderr=subprocess.STDOUT)
    procs.append(p)
    return p


def cleanup():
    for p in procs:
        stop(p)
    kill_matching("^" + work)
    shutil.rmtree(work, ignore_errors=True)


signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
env = dict(os.environ)
for d in ("home", "data", "config", "run", "tmp"):
    os.makedirs(os.path.join(work, d))
os.chmod(os.path.join(work, "run"), 0o700)
env.update(HOME=f"{work}/home", XDG_DATA_HOME=f"{work}/data", XDG_CONFIG_HOME=f"{work}/config",
           XDG_RUNTIME_DIR=f"{work}/run", TMPDIR=f"{work}/tmp", QT_QPA_PLATFORM="xcb")
# The engine refuses root with its sandbox on; a normal user keeps it.
if os.geteuid() == 0:
    env["QTWEBENGINE_DISABLE_SANDBOX"] = "1"
env.pop("WAYLAND_DISPLAY", None)
# A display of our own; a killed X server can leave its socket behind, which
# -displayfd does not look at.
display = next(n for n in range(200, 400)
               if not os.path.exists(f"/tmp/.X{n}-lock") and not os.path.exists(f"/tmp/.X11-unix/X{n}"))
xvfb = spawn(["Xvfb", f":{display}", "-screen", "0", "1600x900x24", "-nolisten", "tcp"])
env["DISPLAY"] = f":{display}"
for _ in range(50):
    if os.path.exists(f"/tmp/.X11-unix/X{display}"):
        break
    time.sleep(0.1)
spawn(["openbox"], env)
spawn([os.path.join(BUILD, "orvane-portal"), "--port-file", f"{work}/port", "--log", f"{work}/portal.log"], env)
for _ in range(50):
    if os.path.exists(f"{work}/port") and open(f"{work}/port").read().strip():
        break
    time.sleep(0.1)
port = open(f"{work}/port").read().strip()
portal = f"http://127.0.0.1:{port}"
portal_ini(f"{work}/Portal.ini", port)
env["QUILLET3_CONFIG"] = f"{work}/Portal.ini"
install = f"{work}/data/6182/GameLogin"
os.makedirs(install)
shutil.copy(os.path.join(BUILD, "quillet3"), f"{install}/quillet3")


def x(*argv):
    return subprocess.run(["xdotool", *argv], env=env, capture_output=True, text=True).stdout.strip()


def geometry(win):
    g = dict(line.split("=") for line in x("getwindowgeometry", "--shell", str(win)).splitlines())
    return int(g["X"]), int(g["Y"]), int(g["WIDTH"]), int(g["HEIGHT"])


def drain():
    while not marks.empty():
        marks.get_nowait()


def wait_mark(kind, timeout=10):
    end = time.time() + timeout
    while time.time() < end:
        try:
            m = marks.get(timeout=max(0.01, end - time.time()))
        except queue.Empty:
            break
        if m["kind"] == kind:
            return m
    return None


def children(pid):
    out = subprocess.run(["pgrep", "-a", "-P", str(pid)], capture_output=True, text=True).stdout
    return [line.split() for line in out.splitlines()]


def open_launcher(url):
    """The installed launcher with one game tab at url; (process, game window)."""
    open(f"{work}/launcher.log", "w").close()
    launcher = spawn([f"{install}/quillet3"], dict(env, QT_LOGGING_RULES="orvane.web.input.debug=true",
                                                 **dict(v.split("=", 1) for v in args.launcher_env)),
                     f"{work}/launcher.log")
    main = None
    for _ in range(300):
        for c in children(launcher.pid):
            if len(c) > 3 and c[2] == "/newgm":
                main = int(c[3].lstrip("/"))
        if main:
            break
        time.sleep(0.2)
    if not main:
        raise SystemExit("no main window:\n" + open(f"{work}/launcher.log", errors="replace").read())
    time.sleep(2)
    text = urllib.parse.quote("电信1区-bench")
    urllib.request.urlopen(portal + "/__control/queue?action=raw&url=" +
                           urllib.parse.quote(f"app://loadgame/{text}|{url}", safe=""))
    game = None
    for _ in range(300):
        out = subprocess.run(["xwininfo", "-children", "-id", str(main)], env=env,
                             capture_output=True, text=True).stdout
        ids = [int(l.split()[0], 16) for l in out.splitlines() if l.strip().startswith("0x") and '"6182Orvane"' in l]
        viewable = [i for i in ids if "IsViewable" in subprocess.run(
            ["xwininfo", "-id", str(i)], env=env, capture_output=True, text=True).stdout]
        if viewable:
            game = viewable[0]
            break
        time.sleep(0.2)
    if not game:
        raise SystemExit("no game window:\n" + open(f"{work}/launcher.log", errors="replace").read())
    return launcher, game


def open_bare(url, w, h):
    open(f"{work}/bare.log", "w").close()
    p = spawn([os.path.join(BUILD, "bare-webview"), url, f"{w}x{h}"], dict(env, BARE_INPUT_TRACE="1"),
              f"{work}/bare.log")
    for _ in range(100):
        ids = x("search", "--onlyvisible", "--pid", str(p.pid)).split()
        if ids:
            return p, int(ids[-1])
        time.sleep(0.2)
    raise SystemExit("no bare window")


def arrivals(log):
    """How long after the X server's stamp each key and click reached the window
    (the trace lines of the launcher's game window and of bare-webview)."""
    found = {"key": [], "click": []}
    for line in open(log, errors="replace"):
        m = re.search(r"(key|click) reached the game window (-?\d+) ms", line)
        if m:
            found[m.group(1)].append(int(m.group(2)))
    return found


def profile(pid, side):
    """perf record of pid's threads while the page runs untouched; prints where the
    CPU went, thread by thread, in share of one core."""
    data = os.path.join(BUILD, f"bench-input-{side}.perf")
    faults = lambda: int(open(f"/proc/{pid}/stat").read().rsplit(")", 1)[1].split()[7])
    before = faults()
    # Every process that takes part in showing the page: CPU time from /proc.
    def cpu():
        ticks = {}
        for name, p in [("X server", xvfb.pid), ("page process", pid)] + [
                ("engine " + open(f"/proc/{c}/cmdline").read().split("\0")[1].replace("--type=", ""), c)
                for c in subprocess.run(["pgrep", "-f", "QtWebEngineProcess"], capture_output=True,
                                        text=True).stdout.split()
                if os.path.exists(f"/proc/{c}/cmdline") and "--type=" in open(f"/proc/{c}/cmdline").read()]:
            try:
                f = open(f"/proc/{p}/stat").read().rsplit(")", 1)[1].split()
                ticks[name] = ticks.get(name, 0) + int(f[11]) + int(f[12])
            except (OSError, IndexError):
                pass
        return ticks
    cpu0 = cpu()
    subprocess.run(["perf", "record", "-F", "499", "-g", "-p", str(pid), "-o", data, "--", "sleep",
                    str(args.profile)], capture_output=True)
    out = subprocess.run(["perf", "report", "-i", data, "--no-children", "--sort", "comm", "--stdio", "-g", "none"],
                         capture_output=True, text=True).stdout
    rate = (faults() - before) / args.profile
    cpu1 = cpu()
    hz = os.sysconf("SC_CLK_TCK")
    print(f"{side}: CPU by process: " + ", ".join(
        f"{k} {(cpu1[k] - cpu0.get(k, 0)) / hz / args.profile * 100:.0f}%" for k in sorted(cpu1)))
    out = subprocess.run(["perf", "report", "-i", data, "--no-children", "--sort", "comm", "--stdio", "-g", "none",
                          "-n"], capture_output=True, text=True).stdout
    rows = [(int(m.group(1)), m.group(2)) for m in re.finditer(r"^\s+[\d.]+%\s+(\d+)\s+(.+?)\s*$", out, re.M)]
    total = sum(n for n, _ in rows)
    print(f"{side}: {total / 499 / args.profile * 100:.0f}% of one core over {args.profile} s, "
          f"{rate:.0f} page faults a second ({data})")
    for n, comm in rows:
        if n / 499 / args.profile >= 0.01:
            print(f"  {n / 499 / args.profile * 100:5.1f}%  {comm}")


def measure(win, log, pid=None, side=""):
    """Clicks and key presses into win, alternating; then the quiet frame rate."""
    X, Y, W, H = geometry(win)
    if not wait_mark("fps", 20):
        raise SystemExit("the page does not run")
    time.sleep(3)
    if args.profile and pid:
        drain()
        profile(pid, side)
        fps = [int(m["n"]) for m in iter(lambda: None if marks.empty() else marks.get_nowait(), None)
               if m["kind"] == "fps"]
        print(f"  the page drew {statistics.median(fps) if fps else '?'} frames a second meanwhile")
    result = {"click": [], "key": [], "fps": [], "lost": 0, "lost-what": []}
    keys = "abcdefghijklmnopqrstuvwxyz"
    drain()
    for i in range(args.presses):
        cx, cy = X + W // 4 + (i * 37) % (W // 2), Y + H // 4 + (i * 53) % (H // 2)
        x("mousemove", "--sync", str(cx), str(cy))
        time.sleep(0.2)
        drain()
        t0 = time.time()
        x("click", "1")
        m = wait_mark("mousedown")
        if m:
            result["click"].append(int(m["t"]) - t0 * 1000)
        else:
            result["lost"] += 1
            result["lost-what"].append(f"click {i}")
        time.sleep(0.4)
        drain()
        t0 = time.time()
        x("key", keys[i % len(keys)])
        m = wait_mark("keydown")
        if m and m.get("key") == keys[i % len(keys)]:
            result["key"].append(int(m["t"]) - t0 * 1000)
        else:
            result["lost"] += 1
            result["lost-what"].append(f"key {i} ({m.get('key') if m else 'none within 10 s'})")
        time.sleep(0.4)
    x("mousemove", "0", "0")
    # Frames a second while nobody touches the page: the page's count over ten
    # seconds, after one to settle.
    wait_mark("fps", 3)
    frames = 0
    for _ in range(10):
        m = wait_mark("fps", 3)
        if m:
            frames += int(m["n"])
            result["renderer"] = m.get("renderer", "canvas 2d")
    result["fps"] = [frames / 10]
    a = arrivals(log)
    result["x-key"], result["x-click"] = a["key"][-args.presses:], a["click"][-args.presses:]
    return result


def busy(n):
    return [spawn([sys.executable, "-c", "while True: pass"]) for _ in range(n)]


def settle():
    for pattern in ("^" + work, "QtWebEngineProcess", "bare-webview"):
        while subprocess.run(["pgrep", "-f", pattern], stdout=subprocess.DEVNULL).returncode == 0:
            subprocess.run(["pkill", "-9", "-f", pattern])
            time.sleep(0.1)
    time.sleep(0.5)


try:
    pages = {"heavy": f"{page_base}/heavy.htm?sprites={args.sprites}", "light": f"{page_base}/heavy.htm?sprites=0",
             "phaser": f"{page_base}/phaser.htm?sprites={args.sprites}"}
    area = None
    report = {}
    for name in args.pages.split(","):
        url = pages[name]
        for run in range(args.runs):
            launcher, game = open_launcher(url)
            area = geometry(game)[2:]
            if args.renice is not None:
                tree = subprocess.run(["bash", "-c", f"pstree -p {launcher.pid} | grep -o '([0-9]*)' | tr -d '()'"],
                                      capture_output=True, text=True).stdout.split()
                for pid in tree:
                    for tid in os.listdir(f"/proc/{pid}/task") if os.path.isdir(f"/proc/{pid}/task") else []:
                        subprocess.run(["renice", "-n", str(args.renice), "-p", tid], capture_output=True)
            if args.hold:
                print(f"launcher {launcher.pid} game window {game} area {area} display {env['DISPLAY']}")
                print("tab process:", [c for c in children(launcher.pid) if "/newgm" in c])
                sys.stdout.flush()
                signal.pause()
            hogs = busy(args.load)
            tab = next((int(c[0]) for c in children(launcher.pid) if "/newgm" in c), None)
            r = measure(game, f"{work}/launcher.log", tab, f"{name}-launcher")
            for h in hogs:
                stop(h)
            stop(launcher)
            settle()
            report.setdefault((name, "launcher"), []).append(r)
            bare, win = open_bare(url, *area)
            hogs = busy(args.load)
            r = measure(win, f"{work}/bare.log", bare.pid, f"{name}-bare")
            for h in hogs:
                stop(h)
            stop(bare)
            settle()
            report.setdefault((name, "bare"), []).append(r)
    print(f"game area {area[0]}x{area[1]} on 1600x900; {args.runs} runs a side, {args.presses} presses and clicks a run")
    summary = {}
    for (name, side), runs in report.items():
        keys = [v for r in runs for v in r["key"]]
        clicks = [v for r in runs for v in r["click"]]
        fps = [v for r in runs for v in r["fps"]]
        lost = sum(r["lost"] for r in runs)
        s = summary[(name, side)] = {
            "key": (statistics.median(keys), max(keys)) if keys else (None, None),
            "click": (statistics.median(clicks), max(clicks)) if clicks else (None, None),
            "fps": statistics.mean(fps) if fps else None, "lost": lost}
        print(f"{name:5} {side:8}  key median {s['key'][0]:7.1f} max {s['key'][1]:7.1f} ms"
              f"   click median {s['click'][0]:7.1f} max {s['click'][1]:7.1f} ms"
              f"   fps {s['fps']:.1f}   lost {lost}   ({runs[0].get('renderer')})")
        xk = [v for r in runs for v in r["x-key"]]
        xc = [v for r in runs for v in r["x-click"]]
        if xk and xc:
            print(f"      X server to the window: key median {statistics.median(xk):.0f} max {max(xk)} ms,"
                  f" click median {statistics.median(xc):.0f} max {max(xc)} ms")
        if lost:
            print(f"      lost: {', '.join(w for r in runs for w in r['lost-what'])}")
        print(f"      keys:   {' '.join(f'{v:.0f}' for v in keys)}")
        print(f"      clicks: {' '.join(f'{v:.0f}' for v in clicks)}")
    for name in args.pages.split(","):
        l, b = summary[(name, "launcher")], summary[(name, "bare")]
        for kind in ("key", "click"):
            print(f"{name} {kind}: median ratio {l[kind][0] / b[kind][0]:.2f} (target at most 1.2), "
                  f"max {l[kind][1]:.0f} ms vs 2x bare max {2 * b[kind][1]:.0f} ms")
        print(f"{name} fps ratio {l['fps'] / b['fps']:.2f} (target at least 0.95)")
finally:
    cleanup()

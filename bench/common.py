"""The lines the Python benchmark scripts share (they import it as `common`;
the shell scripts' share is common.sh beside it)."""
import os
import signal
import subprocess

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BUILD = os.path.join(ROOT, "build")


def stop(p):
    """Ends a process started in a session of its own, with all it started, and reaps it."""
    try:
        os.killpg(p.pid, signal.SIGKILL)
    except ProcessLookupError:
        pass
    p.wait()


def kill_matching(pattern):
    """Ends every process whose command line matches pattern (pkill -f)."""
    subprocess.run(["pkill", "-9", "-f", pattern])


def portal_ini(path, port):
    """Writes the Portal.ini of common.sh (one text for both) for the portal on port."""
    subprocess.run(["bash", "-c", f'source "{ROOT}/bench/common.sh"; portal_ini "$1" "$2"', "bash", path,
                    str(port)], check=True)

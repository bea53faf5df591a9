#!/usr/bin/env python3
"""Start-up cost of korvi_designer against a bare Qt window (the floor).

    measure_startup.py BIN_DIR MODULE FLOOR_EXE [--runs N]

BIN_DIR holds korvi_designer, the engine and the plug-ins; MODULE is the UI
module run as data/app.so (a test module or the editor's app.so); FLOOR_EXE is
korvi_bare_qt_window from this folder's build. The two programs run in turns,
N pairs (11), on an X display of their own (Xvfb); the medians and the median
of the per-pair ratios are printed.

Measured per run:
- time to first frame: from just before the process is started to the first
  frame painted on screen. Both programs print the monotonic time of that
  frame on standard error when KORVI_TRACE_FIRST_FRAME is set; the runner also
  prints its engine's first reported frame, which is rendered while the
  window is still hidden.
- resident memory (VmRSS) 300 ms after that frame.
Targets: first frame at most twice the floor's, resident memory at most 40 MiB.
"""
import argparse
import os
import re
import selectors
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

TRACE = re.compile(rb"korvi_engine: (first frame|first shown frame) at (\d+) ns")


def start_display(work):
    out = open(os.path.join(work, "display"), "w+")
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", "1", "-screen", "0", "1920x1080x24",
                             "-nolisten", "tcp"], stdout=out, stderr=subprocess.DEVNULL)
    for _ in range(100):
        out.seek(0)
        number = out.read().strip()
        if number:
            return xvfb, ":" + number
        time.sleep(0.1)
    xvfb.kill()
    sys.exit("Xvfb did not start")


def rss_mib(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024.0
    return float("nan")


def run_once(command, env, cwd):
    t0 = time.monotonic_ns()
    proc = subprocess.Popen(command, env=env, cwd=cwd, stderr=subprocess.PIPE)
    times = {}
    selector = selectors.DefaultSelector()
    selector.register(proc.stderr, selectors.EVENT_READ)
    buffer = b""
    deadline = time.monotonic() + 20
    try:
        while "first shown frame" not in times and time.monotonic() < deadline:
            if not selector.select(timeout=0.5):
                continue
            chunk = os.read(proc.stderr.fileno(), 4096)
            if not chunk:
                break
            buffer += chunk
            for kind, stamp in TRACE.findall(buffer):
                times.setdefault(kind.decode(), (int(stamp) - t0) / 1e6)
        if "first shown frame" not in times:
            raise RuntimeError(f"{command[0]}: no first frame reported")
        time.sleep(0.3)
        return times, rss_mib(proc.pid)
    finally:
        proc.terminate()
        try:
            proc.wait(timeout=5)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()


class Series:
    def __init__(self, name, command, cwd):
        self.name, self.command, self.cwd = name, command, cwd
        self.frames, self.shown, self.rss = [], [], []

    def run(self, env):
        times, mib = run_once(self.command, env, self.cwd)
        self.shown.append(times["first shown frame"])
        if "first frame" in times:
            self.frames.append(times["first frame"])
        self.rss.append(mib)

    def report(self):
        shown = statistics.median(self.shown)
        line = f"{self.name:22} first frame on screen {shown:7.1f} ms"
        if self.frames:
            line += f" (engine's first frame {statistics.median(self.frames):6.1f} ms)"
        print(line + f", RSS {statistics.median(self.rss):5.1f} MiB")
        return shown, statistics.median(self.rss)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("bin_dir")
    parser.add_argument("module")
    parser.add_argument("floor")
    parser.add_argument("--runs", type=int, default=11)
    args = parser.parse_args()

    if not shutil.which("Xvfb"):
        print("SKIP: Xvfb is not installed")
        return 77

    with tempfile.TemporaryDirectory() as work:
        app = os.path.join(work, "app")
        os.makedirs(os.path.join(app, "data"))
        for entry in os.listdir(args.bin_dir):
            path = os.path.join(args.bin_dir, entry)
            if entry == "korvi_designer" or entry.endswith(".so"):
                shutil.copy2(path, app)
        data = os.path.join(args.bin_dir, "data")
        if os.path.isdir(data):
            shutil.copytree(data, os.path.join(app, "data"), dirs_exist_ok=True)
        shutil.copy2(args.module, os.path.join(app, "data", "app.so"))

        xvfb, display = start_display(work)
        try:
            env = dict(os.environ, DISPLAY=display, KORVI_TRACE_FIRST_FRAME="1")
            env.pop("QT_QPA_PLATFORM", None)
            env.pop("WAYLAND_DISPLAY", None)
            print(f"median of {args.runs} runs, module {os.path.basename(args.module)}")
            floor = Series("bare Qt window", [os.path.abspath(args.floor)], work)
            runner = Series("korvi_designer", [os.path.join(app, "korvi_designer")], "/")
            # Taken in turns, so that a change of the machine's load hits both alike.
            for _ in range(args.runs):
                floor.run(env)
                runner.run(env)
            floor.report()
            _, runner_rss = runner.report()
        finally:
            xvfb.terminate()
            xvfb.wait()

    # Each pair ran back to back, so its ratio is the least disturbed by load.
    ratio = statistics.median(r / f for r, f in zip(runner.shown, floor.shown))
    frame_ok = ratio <= 2.0
    rss_ok = runner_rss <= 40.0
    print(f"first frame: {ratio:.2f} x floor, median of {args.runs} pairs (target <= 2): "
          f"{'met' if frame_ok else 'MISSED'}")
    print(f"resident memory: {runner_rss:.1f} MiB (target <= 40): {'met' if rss_ok else 'MISSED'}")
    return 0 if frame_ok and rss_ok else 1


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Times `larkmoor run --scripts` on the demo (pack at start, boot, one frame, quit). The whole process
bounds the time to the first frame from above; the figure is its median (goal: within 150 ms)."""
import os, statistics, subprocess, sys, tempfile, time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import figures

cli = sys.argv[1] if len(sys.argv) > 1 else "build/release/larkmoor"
root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
demo = os.path.join(root, "examples", "demo")
times = []
with tempfile.TemporaryDirectory() as data:
    args = [cli, "run", "--headless", "--frames", "1", "--scripts", os.path.join(demo, "scripts"),
            "--res", os.path.join(demo, "res"), "--data", data, "--app-data", os.path.join(demo, "app-data")]
    subprocess.run(args, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)  # warm the file cache
    for _ in range(15):
        start = time.perf_counter()
        subprocess.run(args, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        times.append((time.perf_counter() - start) * 1000)
median = statistics.median(times)
print(f"run --scripts (demo, whole process to the end of frame 1): median {median:.1f} ms, "
      f"min {min(times):.1f} ms, max {max(times):.1f} ms")
figures.figure("dev_run_first_frame", median, "ms", "<=", 150)

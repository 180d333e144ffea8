#!/usr/bin/env python3
"""Times a live reload of the demo: `larkmoor run --scripts COPY --res demo/res --watch`, paced at 60
frames a second as a window is, then an edit of a script (written whole and closed, as an editor saves)
and the wait for the host's line saying the new scripts' first frame has run. The edits are spaced so
that each reload stands alone. The figure is the median from the write to that line (goal: 300 ms);
it includes the 100 ms in which further changes would be taken together."""
import os, shutil, statistics, subprocess, sys, tempfile, time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import figures

cli = sys.argv[1] if len(sys.argv) > 1 else "build/release/larkmoor"
root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
demo = os.path.join(root, "examples", "demo")
RUNNING = "reload: the new scripts are running"


def wait_for(proc, text):
    for line in proc.stderr:
        if text in line:
            return time.perf_counter()
        if "boot failed" in line:
            raise SystemExit(f"the demo did not boot again: {line.strip()}")
    raise SystemExit(f"the host ended before saying {text!r}")


times = []
with tempfile.TemporaryDirectory() as work:
    scripts = os.path.join(work, "scripts")
    shutil.copytree(os.path.join(demo, "scripts"), scripts)
    rules = os.path.join(scripts, "game", "rules.lua")
    source = open(rules).read()
    args = [cli, "run", "--headless", "--fps", "60", "--scripts", scripts, "--res", os.path.join(demo, "res"),
            "--data", os.path.join(work, "data"), "--app-data", os.path.join(demo, "app-data"), "--watch"]
    proc = subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True, bufsize=1)
    try:
        time.sleep(1.0)  # the first boot
        for i in range(16):
            start = time.perf_counter()
            with open(rules, "w") as f:
                f.write(source + f"\n-- edit {i}\n")
            end = wait_for(proc, RUNNING)
            if i > 0:  # the first one warms the file cache
                times.append((end - start) * 1000)
            time.sleep(0.3)
    finally:
        proc.kill()
        proc.wait()
median = statistics.median(times)
print(f"run --watch (demo): write of game/rules.lua to the new scripts' first frame: median {median:.1f} ms, "
      f"min {min(times):.1f} ms, max {max(times):.1f} ms over {len(times)} edits")
figures.figure("watch_reload_first_frame", median, "ms", "<=", 300)

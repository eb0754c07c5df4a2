#!/usr/bin/env python3
"""Start-up of the editor against the floor of a minimal Qt 6 Widgets program.

Runs the two programs alternately, each run timed from just before the process is started to
the moment its window has been shown and painted, and inside the process from its first static
initialiser to that paint; reports the medians, their ratios and the peak memory (RSS) of
each. Usage: startup.py BUILD_DIR [RUNS]
"""
import os
import statistics
import subprocess
import sys
import time


def run(program):
    start = time.monotonic_ns()
    child = subprocess.Popen([program], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    out = child.stdout.read().decode()
    _, status, usage = os.wait4(child.pid, 0)
    if status != 0 or not out.startswith("painted "):
        sys.exit(f"{program} did not report its first paint (status {status})")
    words = out.split()
    painted, inside = int(words[1]), int(words[3])
    return (painted - start) / 1e6, inside / 1e6, usage.ru_maxrss / 1024


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 41
    programs = {
        "floor": os.path.join(build, "bench", "startup_floor"),
        "editor": os.path.join(build, "bench", "startup_editor"),
    }
    for program in programs.values():  # warm the file cache
        run(program)
    times = {name: [] for name in programs}
    inside = {name: [] for name in programs}
    rss = {name: [] for name in programs}
    for _ in range(runs):
        for name, program in programs.items():
            ms, own, mib = run(program)
            times[name].append(ms)
            inside[name].append(own)
            rss[name].append(mib)
    for name in programs:
        print(f"{name:7} median {statistics.median(times[name]):7.1f} ms "
              f"(min {min(times[name]):6.1f}, max {max(times[name]):6.1f}), "
              f"inside the process {statistics.median(inside[name]):6.1f} ms, "
              f"peak RSS median {statistics.median(rss[name]):6.1f} MiB")
    ratio = statistics.median(times["editor"]) / statistics.median(times["floor"])
    own = statistics.median(inside["editor"]) / statistics.median(inside["floor"])
    memory = statistics.median(rss["editor"]) / statistics.median(rss["floor"])
    print(f"start-up ratio editor/floor: {ratio:.3f} (goal 1.10 or less), "
          f"inside the process {own:.3f}, RSS ratio {memory:.3f}, {runs} runs each, platform "
          f"{os.environ.get('QT_QPA_PLATFORM', 'default')}")


if __name__ == "__main__":
    main()

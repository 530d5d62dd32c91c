"""Whole-process timings of trackconv against copying the same track folder (run by scripts/bench-runs).

For each size of scaled sample track (generated once by `trackconv sample ... --scale K` and cached
below build-bench/tracks), each mode's run is paired with a `cp -r` of the same track folder, the
two interleaved, several rounds each, all on one core. Every run gets a fresh copy of the target
game folder, so each does the same work. Prints per size and mode the median seconds, the median of
the paired ratios to cp, the median CPU seconds (user + system: less disturbed by other work on the
machine than the wall time), the peak resident memory (from wait4), and the floor of a durable copy:
a `cp -r` of the same folder whose files and folders are then flushed to the disk (os.fsync each,
as a run's commit does), with the median of the paired ratios to it; at the end the slope of
log(time) over log(bytes) per mode.
"""

import math
import os
import shutil
import statistics
import sys
import time

MODES = [
    # name, game of the sample, command-line words after the binary (source and game folder added)
    ("forward 8-bit", "t2", ["forward"], []),
    ("forward 4-bit", "t2", ["forward"], ["--four-bit"]),
    ("reverse", "blv2", ["reverse"], []),
]
# Where each sample puts its track folder and target game folder.
LAYOUT = {"t2": ("Brambel", "Belvane"), "blv2": ("LORASHHQ", "Tarrock2")}


def run(argv):
    """Runs argv with no output; returns (seconds, exit status, peak RSS in KiB, CPU seconds)."""
    devnull = os.open(os.devnull, os.O_WRONLY)
    actions = [(os.POSIX_SPAWN_DUP2, devnull, 1), (os.POSIX_SPAWN_DUP2, devnull, 2)]
    start = time.perf_counter()
    pid = os.posix_spawnp(argv[0], argv, os.environ, file_actions=actions)
    _, status, usage = os.wait4(pid, 0)
    seconds = time.perf_counter() - start
    os.close(devnull)
    return seconds, os.waitstatus_to_exitcode(status), usage.ru_maxrss, usage.ru_utime + usage.ru_stime


def folder_bytes(folder):
    total = 0
    for base, _, files in os.walk(folder):
        for name in files:
            total += os.path.getsize(os.path.join(base, name))
    return total


def make_track(trackconv, cache, game, scale):
    """The cached sample of the game at the scale: its folder, written again whenever trackconv was
    built after it (the generators may have changed)."""
    folder = os.path.join(cache, f"{game}-{scale}x")
    marker = os.path.join(folder, "complete")
    if not os.path.exists(marker) or os.path.getmtime(marker) < os.path.getmtime(trackconv):
        shutil.rmtree(folder, ignore_errors=True)
        _, code, _, _ = run([trackconv, "sample", game, folder, "--scale", str(scale)])
        if code != 0:
            sys.exit(f"bench-runs: trackconv sample {game} --scale {scale} failed ({code})")
        with open(marker, "w") as f:
            f.write(f"{game} {scale}\n")
    return folder


def one_round(trackconv, sample, mode, scratch):
    """One run of the mode, one cp -r of its track folder and one cp -r with its flush; returns
    the three timings."""
    _, game, words, flags = mode
    track_name, game_name = LAYOUT[game]
    track = os.path.join(sample, track_name)
    target = os.path.join(scratch, "game")
    copy = os.path.join(scratch, "copy")
    synced = os.path.join(scratch, "synced")
    shutil.rmtree(scratch, ignore_errors=True)
    os.makedirs(scratch)
    shutil.copytree(os.path.join(sample, game_name), target, symlinks=True)
    converted = run([trackconv, *words, track, target, *flags, "--no-patches", "--quiet"])
    if converted[1] != 0:
        sys.exit(f"bench-runs: trackconv {' '.join(words + flags)} on {track} failed ({converted[1]})")
    copied = run(["cp", "-r", track, copy])
    if copied[1] != 0:
        sys.exit(f"bench-runs: cp -r {track} failed")
    copied_and_synced = copy_and_sync(track, synced)
    shutil.rmtree(scratch, ignore_errors=True)
    return converted, copied, copied_and_synced


def copy_and_sync(track, copy):
    """cp -r of the track folder, then every copied file and folder flushed to the disk (the
    folders after their files, the folder the copy went into last); returns the seconds."""
    start = time.perf_counter()
    _, code, _, _ = run(["cp", "-r", track, copy])
    if code != 0:
        sys.exit(f"bench-runs: cp -r {track} failed")
    for base, _, files in os.walk(copy, topdown=False):
        for name in files:
            fd = os.open(os.path.join(base, name), os.O_RDONLY)
            os.fsync(fd)
            os.close(fd)
        fd = os.open(base, os.O_RDONLY | os.O_DIRECTORY)
        os.fsync(fd)
        os.close(fd)
    fd = os.open(os.path.dirname(copy), os.O_RDONLY | os.O_DIRECTORY)
    os.fsync(fd)
    os.close(fd)
    return time.perf_counter() - start


def slope(points):
    """Least-squares slope of log(seconds) over log(bytes)."""
    xs = [math.log(b) for b, _ in points]
    ys = [math.log(s) for _, s in points]
    mx, my = statistics.fmean(xs), statistics.fmean(ys)
    return sum((x - mx) * (y - my) for x, y in zip(xs, ys)) / sum((x - mx) ** 2 for x in xs)


def end_slope(points):
    (b0, s0), (b1, s1) = points[0], points[-1]
    return math.log(s1 / s0) / math.log(b1 / b0)


def main():
    trackconv, work = sys.argv[1], sys.argv[2]
    scales = [int(s) for s in os.environ.get("BENCH_SCALES", "1 4 16 64").split()]
    rounds = int(os.environ.get("BENCH_RUNS", "5"))
    # On a shared machine a fixed core may be busy with other work: pinning is asked for, not default.
    core = os.environ.get("BENCH_CORE")
    if core is not None:
        os.sched_setaffinity(0, {int(core) % os.cpu_count()})  # inherited by every run
    cache = os.path.join(work, "tracks")
    scratch = os.path.join(work, "runs")
    os.makedirs(cache, exist_ok=True)

    where = f"on core {core}" if core is not None else "on any core"
    print(f"{rounds} rounds per size and mode {where}; medians; ratio = median of paired ratios to cp -r "
          "(x cp+sync: to cp -r with every copied file and folder flushed to the disk)")
    print(f"{'size':>5} {'archive MB':>10} {'mode':<14} {'seconds':>8} {'cp s':>7} {'x cp':>6} "
          f"{'cpu s':>7} {'peak MB':>8} {'RSS goal':>8} {'cp+sync s':>9} {'x cp+sync':>9}")
    series = {m[0]: [] for m in MODES}
    cpu_series = {m[0]: [] for m in MODES}
    for scale in scales:
        for mode in MODES:
            name, game = mode[0], mode[1]
            sample = make_track(trackconv, cache, game, scale)
            track = os.path.join(sample, LAYOUT[game][0])
            archive = max(os.path.getsize(os.path.join(track, f)) for f in os.listdir(track))
            one_round(trackconv, sample, mode, scratch)  # warms the page cache; not counted
            times, cps, ratios, cpus, peak = [], [], [], [], 0
            synced, synced_ratios = [], []
            for _ in range(rounds):
                converted, copied, copied_and_synced = one_round(trackconv, sample, mode, scratch)
                times.append(converted[0])
                cps.append(copied[0])
                ratios.append(converted[0] / copied[0])
                synced.append(copied_and_synced)
                synced_ratios.append(converted[0] / copied_and_synced)
                cpus.append(converted[3])
                peak = max(peak, converted[2])
            seconds = statistics.median(times)
            series[name].append((folder_bytes(track), seconds))
            cpu_series[name].append((folder_bytes(track), statistics.median(cpus)))
            goal = 2 * archive / 1e6 + 64 * 1.048576
            print(f"{scale:>4}x {archive / 1e6:>10.1f} {name:<14} {seconds:>8.3f} {statistics.median(cps):>7.3f} "
                  f"{statistics.median(ratios):>6.2f} {statistics.median(cpus):>7.3f} {peak * 1024 / 1e6:>8.1f} "
                  f"{goal:>8.1f} {statistics.median(synced):>9.3f} {statistics.median(synced_ratios):>9.2f}", flush=True)
    if len(scales) > 1:
        print("slope of log(time) over log(bytes), least squares over all sizes (first to last size); "
              "same for CPU time:")
        for name, points in series.items():
            print(f"  {name:<14} {slope(points):.3f} ({end_slope(points):.3f}); "
                  f"cpu {slope(cpu_series[name]):.3f} ({end_slope(cpu_series[name]):.3f})")


if __name__ == "__main__":
    main()

"""The desktop programs' conversions against trackconv's (run by scripts/bench-dialogs).

For one scaled sample of each game (`trackconv sample t2|blv2 <dir> --scale K`), each direction is
converted by trackconv and by the desktop program through its dialogs, the two paired and
interleaved (the order alternates by round), several rounds, each run into a fresh copy of the
sample's game folder:

- trackconv: `forward --quiet --patches <the sample's patches>` and `reverse --quiet --trees` (the
  reverse default patch folder: the program's own, as the dialog's), the default thread count as
  the dialogs use, timed as a whole process (wall from spawn to exit, CPU from wait4), and the
  start and end of a process alone (`trackconv --version`) beside it;
- the dialogs: the driver plays the user (the forward program's profile names the same patch
  folder; the trees question is answered Yes) and reports the wall seconds (the Qt one also the CPU
  seconds) from its last answer (the second folder prompt's OK, or the trees question) to the
  moment the outcome's message box shows, and from the convert press to it.

Linux runs the Qt programs offscreen (ui/tools/dialog_driver_qt.cpp); with --wine, the same under
wine64 with the Win32 programs and trackconv.exe (tests/windows/dialog_driver.cpp). Prints per
system and direction the medians and the bound: trackconv's conversion + the 500 ms pause + 10 %.

  bench_dialogs.py <scratch> <trackconv> <dialog_driver> [--wine <bin folder> <dialog_driver.exe>]
The environment: BENCH_ROUNDS (default 5), BENCH_SCALE (default 32); with --wine, WINE and WINEPREFIX.
"""

import os
import re
import shutil
import statistics
import subprocess
import sys
import time

# Where each sample puts its track folder and target game folder.
LAYOUT = {"t2": ("Brambel", "Belvane"), "blv2": ("LORASHHQ", "Tarrock2")}
PAUSE = 0.5


def spawn(argv, env=None):
    """Runs argv; returns (wall seconds, exit status, CPU seconds of the process and the children it
    waited for, stdout text)."""
    start = time.perf_counter()
    proc = subprocess.Popen(argv, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, env=env)
    out = proc.stdout.read()
    _, status, usage = os.wait4(proc.pid, 0)
    wall = time.perf_counter() - start
    proc.returncode = os.waitstatus_to_exitcode(status)
    return wall, proc.returncode, usage.ru_utime + usage.ru_stime, out.decode("utf-8", "replace").replace("\r", "")


def winpath(path):
    return "Z:" + path.replace("/", "\\")


class System:
    """How one system runs trackconv and the dialogs."""

    def __init__(self, name, scratch, trackconv, driver, programs, wrap, path, env):
        self.name, self.scratch = name, scratch
        self.trackconv, self.driver, self.programs = trackconv, driver, programs
        self.wrap, self.path, self.env = wrap, path, env

    def cli(self, direction, source, game, patches):
        words = ["forward", "--quiet", "--patches", self.path(patches) + self.sep()] if direction == "forward" else [
            "reverse", "--quiet", "--trees"]
        return spawn(self.wrap([self.trackconv] + words + [self.path(source), self.path(game)]), self.env)

    def startup(self):
        return spawn(self.wrap([self.trackconv, "--version"]), self.env)

    def sep(self):
        return "\\" if self.name == "wine" else "/"


def linux_system(scratch, trackconv, driver):
    profile = os.path.join(scratch, "profile-linux")
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen", XDG_CONFIG_HOME=profile)
    system = System("linux", scratch, trackconv, driver, {"forward": "t2toblv2", "reverse": "BLV2TOT2"},
                    lambda argv: argv, lambda p: p, env)
    system.profile = profile

    def dialog(direction, source, game):
        argv = [driver, system.programs[direction], source, game] + (["--trees"] if direction == "reverse" else [])
        return spawn(argv, env)

    system.dialog = dialog
    return system


def wine_system(scratch, trackconv, bin_folder, driver):
    wine = os.environ["WINE"]
    profile = os.path.join(scratch, "profile-wine")
    env = dict(os.environ, WINEDEBUG="-all")
    system = System("wine", scratch, os.path.join(bin_folder, "trackconv.exe"), driver,
                    {"forward": "t2toblv2.exe", "reverse": "BLV2TOT2.exe"}, lambda argv: [wine] + argv, winpath, env)
    system.profile = profile

    def dialog(direction, source, game):
        program = winpath(os.path.join(bin_folder, system.programs[direction]))
        argv = [wine, driver, program, winpath(profile), winpath(source), winpath(game)]
        return spawn(argv + (["--trees"] if direction == "reverse" else []), env)

    system.dialog = dialog
    return system


def write_profile(system, patches):
    """The forward program's profile: only its patch folder, so every run's prompts open alike."""
    os.makedirs(system.profile, exist_ok=True)
    folder = system.path(patches) + system.sep()
    with open(os.path.join(system.profile, "t2toblv2.ini"), "w", newline="") as f:
        f.write(f"[Directories]\r\nPatches={folder}\r\n")
    ini = os.path.join(system.profile, "BLV2TOT2.ini")
    if os.path.exists(ini):
        os.remove(ini)


def parse_dialog(out):
    """(outcome, from-press seconds, press CPU, from-answer seconds, answer CPU) of a driver's output."""
    lines = out.splitlines()
    outcome = next((l for l in lines if l.startswith("Conversion ")), "?")
    spans = {}
    for line in lines:
        m = re.match(r"([0-9.]+) seconds from the (convert press|last answer)(?: \(([0-9.]+) CPU\))?$", line)
        if m:
            spans[m.group(2)] = (float(m.group(1)), float(m.group(3) or "nan"))
    press = spans.get("convert press", (float("nan"),) * 2)
    answer = spans.get("last answer", (float("nan"),) * 2)
    return outcome, press[0], press[1], answer[0], answer[1]


def fresh_game(scratch, sample_game):
    target = os.path.join(scratch, "run", os.path.basename(sample_game))
    shutil.rmtree(os.path.join(scratch, "run"), ignore_errors=True)
    shutil.copytree(sample_game, target)
    return target


def median(values):
    values = [v for v in values if v == v]
    return statistics.median(values) if values else float("nan")


def main():
    args = sys.argv[1:]
    if len(args) not in (3, 6) or (len(args) == 6 and args[3] != "--wine"):
        sys.exit(__doc__)
    scratch, trackconv, driver = (os.path.abspath(a) for a in args[:3])
    rounds = int(os.environ.get("BENCH_ROUNDS", "5"))
    scale = int(os.environ.get("BENCH_SCALE", "32"))
    systems = [linux_system(scratch, trackconv, driver)]
    if len(args) == 6:
        systems.append(wine_system(scratch, trackconv, os.path.abspath(args[4]), os.path.abspath(args[5])))

    samples = os.path.join(scratch, f"samples-{scale}x")
    marker = os.path.join(samples, "complete")
    if not os.path.exists(marker) or os.path.getmtime(marker) < os.path.getmtime(trackconv):
        shutil.rmtree(samples, ignore_errors=True)
        for game in LAYOUT:
            wall, code, _, out = spawn([trackconv, "sample", game, os.path.join(samples, game), "--scale", str(scale)])
            if code != 0:
                sys.exit(f"bench-dialogs: trackconv sample {game} --scale {scale} failed:\n{out}")
        open(marker, "w").close()
    track = {d: os.path.join(samples, g, LAYOUT[g][0]) for d, g in (("forward", "t2"), ("reverse", "blv2"))}
    game = {d: os.path.join(samples, g, LAYOUT[g][1]) for d, g in (("forward", "t2"), ("reverse", "blv2"))}
    patches = os.path.join(samples, "t2", "patches")

    print(f"bench-dialogs: {scale}x samples, {rounds} rounds, nproc {os.cpu_count()}, "
          f"load {' '.join(f'{l:.2f}' for l in os.getloadavg())}", flush=True)
    results = {}  # (system, direction) -> lists
    for r in range(rounds):
        for system in systems:
            startup = system.startup()
            results.setdefault((system.name, "startup"), []).append(startup[0])
            for direction in ("forward", "reverse"):
                row = results.setdefault((system.name, direction), {k: [] for k in (
                    "cli", "cli_cpu", "press", "press_cpu", "answer", "answer_cpu", "dialog_process", "dialog_process_cpu")})
                order = ("cli", "dialog") if r % 2 == 0 else ("dialog", "cli")
                for side in order:
                    target = fresh_game(scratch, game[direction])
                    if side == "cli":
                        wall, code, cpu, out = system.cli(direction, track[direction], target, patches)
                        if code != 0:
                            sys.exit(f"bench-dialogs: {system.name} trackconv {direction} failed ({code}):\n{out}")
                        row["cli"].append(wall)
                        row["cli_cpu"].append(cpu)
                    else:
                        write_profile(system, patches)
                        wall, code, cpu, out = system.dialog(direction, track[direction], target)
                        outcome, press, press_cpu, answer, answer_cpu = parse_dialog(out)
                        if code != 0 or outcome != "Conversion Completed":
                            sys.exit(f"bench-dialogs: {system.name} {system.programs[direction]} did not complete "
                                     f"({code}):\n{out}")
                        row["press"].append(press)
                        row["press_cpu"].append(press_cpu)
                        row["answer"].append(answer)
                        row["answer_cpu"].append(answer_cpu)
                        row["dialog_process"].append(wall)
                        row["dialog_process_cpu"].append(cpu)
                print(f"  round {r + 1} {system.name} {direction}: trackconv {row['cli'][-1]:.3f} s, dialog "
                      f"{row['answer'][-1]:.3f} s from the last answer", flush=True)
        shutil.rmtree(os.path.join(scratch, "run"), ignore_errors=True)

    print(f"\nload at the end {' '.join(f'{l:.2f}' for l in os.getloadavg())}")
    print("Medians in seconds. trackconv: the whole process, and its conversion: that less the median of a process")
    print("that only starts and ends (`trackconv --version`); dialog: from the last answer to the outcome's box, and")
    print("from the convert press. cpu: user + system seconds of trackconv's process (wait4; under Wine without")
    print("the shared wineserver), and of the Qt dialog over the span from the last answer (getrusage) and over")
    print("its whole process (wait4); Wine gives no figure for a program started by another. Bound: trackconv's")
    print("conversion + 0.5 s + 10 %. Ratio: median of the paired (dialog - 0.5 s) / trackconv's conversion.")
    header = ("system", "direction", "trackconv", "cpu", "start-up", "conversion", "dialog", "span cpu",
              "process cpu", "from press", "bound", "ratio", "within")
    print("| " + " | ".join(header) + " |")
    print("|" + "---|" * len(header))
    failed = False
    for system in systems:
        startup = median(results[(system.name, "startup")])
        for direction in ("forward", "reverse"):
            row = results[(system.name, direction)]
            cli, dialog = median(row["cli"]), median(row["answer"])
            conversion = median([c - startup for c in row["cli"]])
            bound = conversion * 1.1 + PAUSE
            ratio = median([(a - PAUSE) / (c - startup) for a, c in zip(row["answer"], row["cli"])])
            within = dialog <= bound
            failed = failed or not within
            linux = system.name == "linux"
            span_cpu = f"{median(row['answer_cpu']):.3f}" if linux else "-"
            process_cpu = f"{median(row['dialog_process_cpu']):.3f}" if linux else "-"
            print(f"| {system.name} | {direction} | {cli:.3f} | {median(row['cli_cpu']):.3f} | {startup:.3f} | "
                  f"{conversion:.3f} | {dialog:.3f} | {span_cpu} | {process_cpu} | "
                  f"{median(row['press']):.3f} | {bound:.3f} | {ratio:.3f} | {'yes' if within else 'NO'} |")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())

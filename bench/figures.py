#!/usr/bin/env python3
"""Measures the desktop app and prints one Markdown table of every figure (see bench/run).

    bench/figures.py [--quick] --app FLAGTABLE --bench FLAGTABLE_BENCH --poller FIRST_PICTURE
                     --out FILE
    bench/figures.py --self-test
"""
import argparse
import contextlib
import datetime
import json
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

SCREEN = "1280x720"
SEED = "7"
# The globe round: play, the question after 300 s, and a second tap once stage 4 shows the
# answer, so that stages 5 and 6 are seen too.
ROUND_SCRIPT = "at 2 click Play Button\nat 305 tap 640 360\nat 340 tap 640 360\n"
STAGE_SECONDS = 10  # the globe's kStageInterval: stages 2-4 follow stage 1 at this pace
STAGE_SIX_DELAY = 1  # stage 5 sets its timer one second short of the next stage
ZOOM_SECONDS = 2  # stage 2's camera move
CLK_TCK = os.sysconf("SC_CLK_TCK")


class Mode:
    def __init__(self, quick):
        self.quick = quick
        self.round_seconds = 20 if quick else 345
        self.starts = 5 if quick else 15
        self.headless_runs = 5 if quick else 15
        # (label, from, to) in wall seconds after the launch, which trail game time by the start.
        self.cpu_windows = [("play time, nothing moving", 5, 15 if quick else 65)]
        if not quick:
            # The first minute holds the start of the music and of its loop; a later one the rest.
            self.cpu_windows.append(("play time, nothing moving, a later minute", 185, 245))
            self.cpu_windows.append(("reveal", 301, 344.5))
        self.bench_args = (["--benchmark_repetitions=3", "--benchmark_min_time=0.01"] if quick
                           else ["--benchmark_repetitions=5"])


# Parsing, grouping and formatting; --self-test checks these.

def parse_frame_log(text):
    """The lines "simulatedSeconds renderMs" as (seconds, ms) pairs."""
    frames = []
    for number, line in enumerate(text.splitlines(), 1):
        parts = line.split()
        if len(parts) != 2:
            raise ValueError(f"frame log line {number}: expected two numbers: {line!r}")
        frames.append((float(parts[0]), float(parts[1])))
    return frames


def parse_trace(text):
    """The runner's lines "T WHAT..." as (T, WHAT...) pairs."""
    events = []
    for line in text.splitlines():
        stamp, _, rest = line.partition(" ")
        events.append((float(stamp), rest))
    return events


def first(events, predicate, after=-1.0):
    return next((t for t, what in events if t > after and predicate(what)), None)


def stage_starts(trace_text):
    """[(name, start)] of the round's parts in time order; parts never reached are left out.

    The trace marks the play click, the end of play (the vibration), stage 1 (its "country:"
    line), stage 4 (the flag holder's name, logged at least 25 s later) and stage 5 (the round
    music's fade). Stages 2, 3 and 6 write nothing, so their times come from the game's pace."""
    events = parse_trace(trace_text)
    starts = [("menu and intro", 0.0)]
    after = -1.0
    for name, mark in [("play time", lambda w: w == "ui click Play Button"),
                       ("time up", lambda w: w == "device vibrate"),
                       ("stage 1", lambda w: w.startswith("log country:"))]:
        after = first(events, mark, after)
        if after is None:
            return starts
        starts.append((name, after))
    one = after
    four = first(events, lambda w: w.startswith("log "), one + 2.5 * STAGE_SECONDS)
    four = four if four is not None else one + 3 * STAGE_SECONDS
    step = (four - one) / 3
    starts += [("stage 2", one + step), ("stage 3", one + 2 * step), ("stage 4", four)]
    five = first(events, lambda w: w.startswith("sound fade MusicRound"), four)
    if five is not None:
        starts += [("stage 5", five), ("stage 6", five + STAGE_SIX_DELAY)]
    return starts


def group_frames(frames, starts):
    """{name: [(seconds, ms)...]} of each part, from its start to the next part's, and the zoom."""
    groups = {name: [] for name, _ in starts}
    bounds = [t for _, t in starts[1:]] + [float("inf")]
    stage_two = dict(starts).get("stage 2")
    if stage_two is not None:
        groups["zoom (stage 2's camera move)"] = []
    for t, ms in frames:
        for (name, start), end in zip(starts, bounds):
            if start <= t < end:
                groups[name].append((t, ms))
        if stage_two is not None and stage_two <= t < stage_two + ZOOM_SECONDS:
            groups["zoom (stage 2's camera move)"].append((t, ms))
    return groups


def cpu_ticks(stat_text):
    """utime + stime from /proc/PID/stat (the name in parentheses may hold spaces)."""
    fields = stat_text[stat_text.rindex(")") + 2:].split()
    return int(fields[11]) + int(fields[12])


def bench_medians(report):
    """[(name, median, unit)] from Google Benchmark's JSON; a lone run is its own median.
    A counter named "..._ms" (a frame's time within a run) is a row of its own."""
    rows = report["benchmarks"]
    medians = [b for b in rows if b.get("aggregate_name") == "median"]
    chosen = medians or [b for b in rows if b.get("run_type", "iteration") == "iteration"]
    out = []
    for b in chosen:
        name = b.get("run_name", b["name"])
        out.append((name, b["real_time"], b["time_unit"]))
        out += [(f"{name}, {key[:-3]} frame", b[key], "ms") for key in b if key.endswith("_ms")]
    return out


def number(value):
    return f"{value:.3g}" if value < 100 else f"{value:.0f}"


def frame_cell(frames):
    """The median and the worst of (seconds, ms) frames, and when the worst came."""
    if not frames:
        return "no frames"
    ms = [m for _, m in frames]
    at, worst = max(frames, key=lambda f: f[1])
    late = sum(1 for m in ms if m >= 4)
    return (f"median {statistics.median(ms):.3f} ms, worst {worst:.2f} ms at {at:.3f} s "
            f"({len(ms)} frames, {late} of 4 ms or more)")


def table(rows, header):
    lines = ["| " + " | ".join(header) + " |", "|" + "---|" * len(header)]
    lines += ["| " + " | ".join(row) + " |" for row in rows]
    return "\n".join(lines)


# Running the app.

class Fail(Exception):
    pass


@contextlib.contextmanager
def xvfb():
    """A fresh X display of the benchmark's size; its name."""
    read_end, write_end = os.pipe()
    server = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-screen", "0", SCREEN + "x24", "-nolisten", "tcp"],
        pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    try:
        with os.fdopen(read_end) as pipe:
            number_line = pipe.readline().strip()  # Xvfb writes it once it accepts clients
        if not number_line:
            raise Fail("Xvfb did not start")
        yield ":" + number_line
    finally:
        server.terminate()
        server.wait(timeout=10)


def app_env(display):
    env = dict(os.environ, DISPLAY=display, SDL_AUDIODRIVER="dummy", LANG="en_GB.UTF-8")
    env.pop("FLAGTABLE_FRAME_LOG", None)
    return env


def median_start_ms(args, prefs):
    times = []
    for _ in range(args.mode.starts):
        with xvfb() as display:
            shutil.rmtree(prefs, ignore_errors=True)
            out = subprocess.run(
                [args.poller, "10000", args.app, "--window", SCREEN, "--prefs", prefs],
                env=app_env(display), stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                text=True, timeout=30)
            if out.returncode != 0:
                raise Fail("first_picture failed; run it by hand under Xvfb to see why")
            times.append(float(out.stdout))
    return times


def sleep_until(moment):
    time.sleep(max(0.0, moment - time.monotonic()))


def desktop_round(args, work, script):
    """Peak RSS (KB), {window label: share of a core} and the frame log of one round."""
    frame_log = os.path.join(work, "frames.txt")
    env = app_env("")
    env["FLAGTABLE_FRAME_LOG"] = frame_log
    seconds = args.mode.round_seconds
    with xvfb() as display, open(os.path.join(work, "round.out"), "w") as out:
        env["DISPLAY"] = display
        launched = time.monotonic()
        app = subprocess.Popen(
            [args.app, "--window", SCREEN, "--seconds", str(seconds), "--seed", SEED,
             "--script", script, "--prefs", os.path.join(work, "round-prefs")],
            env=env, stdout=out, stderr=subprocess.STDOUT)
        shares = {}
        for label, start, end in args.mode.cpu_windows:
            sleep_until(launched + start)
            ticks, at = cpu_ticks(read(f"/proc/{app.pid}/stat")), time.monotonic()
            sleep_until(launched + end)
            ticks_end, at_end = cpu_ticks(read(f"/proc/{app.pid}/stat")), time.monotonic()
            shares[label] = (ticks_end - ticks) / CLK_TCK / (at_end - at)
        rusage = wait_with_rusage(app, launched + seconds + 60)
    return rusage.ru_maxrss, shares, read(frame_log)


def wait_with_rusage(process, deadline):
    while True:
        pid, status, rusage = os.wait4(process.pid, os.WNOHANG)
        if pid == process.pid:
            process.returncode = os.waitstatus_to_exitcode(status)
            if process.returncode != 0:
                raise Fail(f"the desktop round exited with {process.returncode}")
            return rusage
        if time.monotonic() > deadline:
            process.send_signal(signal.SIGKILL)
            process.wait()
            raise Fail("the desktop round did not end in time")
        time.sleep(0.1)


def headless(args, script, prefs, trace):
    command = [args.app, "--headless", "--seconds", str(args.mode.round_seconds), "--seed", SEED,
               "--script", script, "--prefs", prefs] + (["--trace"] if trace else [])
    shutil.rmtree(prefs, ignore_errors=True)
    began = time.monotonic()
    out = subprocess.run(command, stdout=subprocess.PIPE, text=True, timeout=60, check=True)
    return time.monotonic() - began, out.stdout


def benchmarks(args):
    out = subprocess.run(
        [args.bench, "--benchmark_format=json", "--benchmark_report_aggregates_only=true"]
        + args.mode.bench_args, stdout=subprocess.PIPE, text=True, timeout=1800, check=True)
    return bench_medians(json.loads(out.stdout))


def read(path):
    with open(path) as f:
        return f.read()


def machine():
    model = next((line.split(":", 1)[1].strip() for line in read("/proc/cpuinfo").splitlines()
                  if line.startswith("model name")), "unknown CPU")
    return (f"{os.cpu_count()} cores ({model}), software renderer under Xvfb {SCREEN}, "
            f"dummy audio, {datetime.date.today().isoformat()}")


def commit():
    out = subprocess.run(["git", "log", "-1", "--format=%h %s"], stdout=subprocess.PIPE,
                         text=True, cwd=os.path.dirname(os.path.abspath(__file__)))
    dirty = subprocess.run(["git", "status", "--porcelain", "--untracked-files=no"],
                           stdout=subprocess.PIPE, text=True,
                           cwd=os.path.dirname(os.path.abspath(__file__))).stdout.strip()
    return out.stdout.strip() + (" (with uncommitted changes)" if dirty else "")


def measure(args):
    measured = commit()
    load_before = os.getloadavg()[0]
    work = tempfile.mkdtemp(prefix="flagtable-bench-")
    try:
        script = os.path.join(work, "round.txt")
        with open(script, "w") as f:
            f.write(ROUND_SCRIPT)
        prefs = os.path.join(work, "prefs")
        step("start to first picture")
        starts = median_start_ms(args, prefs)
        step(f"a {args.mode.round_seconds} s desktop round (real time)")
        rss_kb, shares, frame_text = desktop_round(args, work, script)
        step("headless rounds")
        _, trace = headless(args, script, prefs, trace=True)
        walls = [headless(args, script, prefs, trace=False)[0]
                 for _ in range(args.mode.headless_runs)]
        step("benchmarks")
        bench = benchmarks(args)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    # Kept beside the table, to find what a late frame drew.
    with open(os.path.join(os.path.dirname(os.path.abspath(args.out)), "frames.txt"), "w") as f:
        f.write(frame_text)
    groups = group_frames(parse_frame_log(frame_text), stage_starts(trace))
    # Other work on the machine slows the start and the frames; the load says how much there was.
    load = f"load average {load_before:.1f} at the start, {os.getloadavg()[0]:.1f} at the end"
    return report(args, f"{measured}; {machine()}; {load}", starts, rss_kb, shares, groups, walls,
                  bench)


def report(args, heading, starts, rss_kb, shares, groups, walls, bench):
    mode = args.mode
    start_cell = (f"{statistics.median(starts):.0f} ms (median of {len(starts)}, "
                  f"{min(starts):.0f}-{max(starts):.0f})")
    rows = [["Start to first picture, whole process", start_cell, "under ~35 ms"],
            [f"Peak memory (max RSS), whole {mode.round_seconds} s round",
             f"{rss_kb / 1024:.1f} MB", "under 45 MB"]]
    goals = {"play time, nothing moving": "under 0.1 %",
             "play time, nothing moving, a later minute": "under 0.1 %", "reveal": "under 3 %"}
    for label, start, end in mode.cpu_windows:
        rows.append([f"CPU, {label} ({start:g}-{end:g} s)",
                     f"{100 * shares[label]:.2f} % of a core", goals[label]])
    for name, ms in groups.items():
        rows.append([f"Render call per frame, {name}", frame_cell(ms), "every frame under 4 ms"])
    wall = statistics.median(walls)
    rows.append([f"Headless {mode.round_seconds} s round (median of {len(walls)})",
                 f"{1000 * wall:.0f} ms, {mode.round_seconds / wall:,.0f}x real time", ""])
    bench_rows = [[name, f"{number(value)} {unit}"] for name, value, unit in bench]
    title = "Quick smoke run (not comparable)" if mode.quick else "Figures"
    return "\n".join([
        f"{title}: {heading}.", "",
        table(rows, ["What", "Figure", "Goal"]), "",
        table(bench_rows, ["Benchmark (Release)", "Median time"]), ""])


def step(what):
    print(f"bench: {what}...", file=sys.stderr, flush=True)


# The self-check of the parsing and the grouping.

FIXTURE_TRACE = """0.000 scene load Menu
0.017 log playing intro...
2.000 ui click Play Button
2.817 scene loaded Velmora
302.850 device vibrate
305.000 log country: 1
305.000 log capitaal: 0
305.000 log Netherlands
310.000 log something else in stage 1
335.050 log Flag Holder
340.000 sound fade MusicRound 1.5 0
"""
FIXTURE_FRAMES = "1.000 3.000\n2.900 17.500\n100.000 0.500\n304.000 0.200\n316.000 9.000\n" \
                 "318.000 1.000\n336.000 2.000\n341.500 4.000\n344.990 0.100\n"


def self_test():
    starts = dict(stage_starts(FIXTURE_TRACE))
    expect(list(starts), ["menu and intro", "play time", "time up"]
           + [f"stage {n}" for n in range(1, 7)], "the parts in order")
    expect([starts["play time"], starts["time up"], starts["stage 1"], starts["stage 4"]],
           [2.0, 302.85, 305.0, 335.05], "the marked starts")
    expect(round(starts["stage 2"], 3), 315.017, "stage 2 a third of the way to stage 4")
    expect([starts["stage 5"], starts["stage 6"]], [340.0, 341.0], "stages 5 and 6")
    groups = group_frames(parse_frame_log(FIXTURE_FRAMES), stage_starts(FIXTURE_TRACE))
    expect(groups["menu and intro"], [(1.0, 3.0)], "the menu's frames")
    expect(groups["play time"], [(2.9, 17.5), (100.0, 0.5)], "play time's frames")
    expect(groups["stage 2"], [(316.0, 9.0), (318.0, 1.0)], "stage 2's frames")
    expect(groups["zoom (stage 2's camera move)"], [(316.0, 9.0)], "the zoom's frames")
    expect(groups["stage 6"], [(341.5, 4.0), (344.99, 0.1)], "stage 6 lasts to the end")
    expect(frame_cell(groups["play time"]),
           "median 9.000 ms, worst 17.50 ms at 2.900 s (2 frames, 1 of 4 ms or more)", "cell")
    unreached = stage_starts("0.000 scene load Menu\n2.000 ui click Play Button\n")
    expect(unreached, [("menu and intro", 0.0), ("play time", 2.0)], "a round cut short")
    expect(cpu_ticks("42 (a b) c) S 1 2 3 4 5 6 7 8 9 10 250 31 0 0"), 281, "/proc stat")
    report = {"benchmarks": [{"name": "A_median", "run_name": "A", "aggregate_name": "median",
                              "real_time": 2.5, "time_unit": "us"},
                             {"name": "A_mean", "run_name": "A", "aggregate_name": "mean",
                              "real_time": 3.0, "time_unit": "us"}]}
    expect(bench_medians(report), [("A", 2.5, "us")], "benchmark medians")
    report["benchmarks"][0]["worst_ms"] = 6.5
    expect(bench_medians(report), [("A", 2.5, "us"), ("A, worst frame", 6.5, "ms")],
           "a frame counter")
    try:
        parse_frame_log("1.0 2.0\n3.0\n")
        raise Fail("a bad frame log line was taken")
    except ValueError:
        pass
    print("bench: self-test passed")


def expect(got, wanted, what):
    if got != wanted:
        raise Fail(f"self-test: {what}: got {got!r}, wanted {wanted!r}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--quick", action="store_true", help="a short smoke run")
    parser.add_argument("--self-test", action="store_true", help="check the parsers and exit")
    for option in ("--app", "--bench", "--poller", "--out"):
        parser.add_argument(option)
    args = parser.parse_args()
    try:
        if args.self_test:
            return self_test()
        missing = [o for o in ("app", "bench", "poller", "out") if not getattr(args, o)]
        if missing:
            parser.error("missing --" + ", --".join(missing))
        args.mode = Mode(args.quick)
        text = measure(args)
    except (Fail, subprocess.CalledProcessError, subprocess.TimeoutExpired, OSError) as error:
        sys.exit(f"bench: {error}")
    with open(args.out, "w") as f:
        f.write(text)
    print(text)
    print(f"bench: written to {args.out}", file=sys.stderr)


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""What a playing console costs: starts the real `tavir` on a virtual screen against a simulated box,
plays a looping program of 50 two-universe scenes (0.3 s fades, 0.2 s holds) and prints, for each
case, the process's CPU time (user + system, % of one core), the same per thread with its wake-ups
(voluntary context switches) per second, and the window thread's repaints per second.

Cases: "following" (faders follow playback), "minimised" (the same with the window minimised by its
"C" key) and "still" (faders do not follow playback).

    bench/console/playing_console_cpu.py [--build build] [--seconds 30] [--cases following,minimised,still]

Run by hand; nothing is asserted. Needs Xvfb and xdotool.
"""
import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time
from pathlib import Path

SCENES = 50
FADE_HUNDREDTHS = 30
HOLD_HUNDREDTHS = 20
WARM_UP_SECONDS = 3.0
CLOCK_TICKS = os.sysconf("SC_CLK_TCK")


def program_json(hold=HOLD_HUNDREDTHS, fade=FADE_HUNDREDTHS):
    steps = []
    for n in range(SCENES):
        # Every scene differs from the one before on all 32 faders of the first page and beyond.
        universe0 = [(n * 37 + c * 11) % 256 for c in range(512)]
        universe1 = [(n * 53 + c * 7) % 256 for c in range(512)]
        steps.append({"number": n + 1, "hold": hold, "fade": fade,
                      "levels": [universe0, universe1]})
    return json.dumps({"kind": "program", "magic": "TAVIR-10", "universes": 2, "steps": steps})


def stop_processes(processes):
    """Ends the processes, last started first; one that does not end in 10 s is killed."""
    for process in reversed(processes):
        process.terminate()
    for process in reversed(processes):
        try:
            process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            process.kill()


def thread_shares(start_threads, end_threads, wall):
    """(CPU % of one core, wake-ups/s, tid, name) per thread between two thread_times readings."""
    rows = []
    for tid, (name, ticks, switches) in end_threads.items():
        before = start_threads.get(tid, (name, 0, 0))
        rows.append((100.0 * (ticks - before[1]) / CLOCK_TICKS / wall, (switches - before[2]) / wall, tid, name))
    return rows


def thread_times(pid):
    """tid -> (name, cpu ticks, voluntary context switches)."""
    threads = {}
    for task in Path(f"/proc/{pid}/task").iterdir():
        try:
            stat = (task / "stat").read_text()
            status = (task / "status").read_text()
        except OSError:
            continue  # the thread ended between the listing and the read
        name = stat[stat.index("(") + 1:stat.rindex(")")]
        fields = stat[stat.rindex(")") + 2:].split()
        ticks = int(fields[11]) + int(fields[12])  # utime + stime
        switches = next(int(line.split()[1]) for line in status.splitlines()
                        if line.startswith("voluntary_ctxt_switches"))
        threads[int(task.name)] = (name, ticks, switches)
    return threads


def paint_counts(path):
    try:
        fields = dict(item.split("=") for item in path.read_text().split())
        return int(fields["frames"]), int(fields["paints"])
    except (OSError, ValueError, KeyError):
        return 0, 0


def wait_for(condition, seconds, what):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if condition():
            return
        time.sleep(0.2)
    raise RuntimeError(f"timed out waiting for {what}")


def start_screen(processes):
    read_end, write_end = os.pipe()
    screen = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1600x1000x24", "-nolisten", "tcp"],
                              pass_fds=[write_end], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    processes.append(screen)
    os.close(write_end)
    with os.fdopen(read_end) as pipe:
        return ":" + pipe.readline().strip()


def run_case(build, case, seconds):
    folder = Path(tempfile.mkdtemp(prefix="tavir-cpu-"))
    processes = []
    try:
        chases = folder / "TR-Chases"
        chases.mkdir()
        program = chases / "bench.shw"
        subprocess.run([str(build / "bin/tavir-file"), "build", str(program)], input=program_json().encode(), check=True)
        follow = "FALSE" if case == "still" else "TRUE"
        (folder / "Setting.ini").write_text(f"[SETUP]\nPRG_PATH={program}\nSETBAR={follow}\n")
        boxes = folder / ".boxsim"
        boxes.mkdir()
        processes.append(subprocess.Popen([str(build / "bin/tavir-boxsim"), "--socket-dir", str(boxes),
                                           "--product", "HALDOR-1024T"], stdout=subprocess.DEVNULL))
        display = start_screen(processes)
        counter = folder / "paints.txt"
        env = dict(os.environ, DISPLAY=display, VXUSBDMX_SIM_DIR=str(boxes), TAVIR_PAINT_COUNT_FILE=str(counter))
        env.pop("QT_QPA_PLATFORM", None)
        tavir = subprocess.Popen([str(build / "bin/tavir"), "--folder", str(folder)], env=env,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        processes.append(tavir)

        def send(word):
            return subprocess.run([str(build / "bin/tavir"), "--send", word, "--folder", str(folder)], env=env,
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode == 0

        wait_for(lambda: send("stop"), 30, "the console's control socket")
        time.sleep(2.0)  # the first status tick opens the program
        if case == "minimised":
            window = subprocess.run(["xdotool", "search", "--sync", "--name", "^TAVIR"], env=env, check=True,
                                    capture_output=True, text=True).stdout.split()[0]
            subprocess.run(["xdotool", "windowfocus", "--sync", window], env=env, check=True)
            subprocess.run(["xdotool", "key", "c"], env=env, check=True)
        if not send("play"):
            raise RuntimeError("the console refused to play")
        time.sleep(WARM_UP_SECONDS)

        start_wall = time.monotonic()
        start_threads = thread_times(tavir.pid)
        start_paints = paint_counts(counter)
        time.sleep(seconds)
        end_wall = time.monotonic()
        end_threads = thread_times(tavir.pid)
        end_paints = paint_counts(counter)
        send("stop")
        if tavir.poll() is not None:
            raise RuntimeError("the console ended during the measurement")
    finally:
        stop_processes(processes)
        shutil.rmtree(folder, ignore_errors=True)

    wall = end_wall - start_wall
    rows = thread_shares(start_threads, end_threads, wall)
    total = sum(row[0] for row in rows)
    frames = (end_paints[0] - start_paints[0]) / wall
    paints = (end_paints[1] - start_paints[1]) / wall
    print(f"== {case}: {wall:.1f} s, process {total:.1f} % of one core; window thread {frames:.1f} repaints/s "
          f"({paints:.0f} widget paints/s)")
    for cpu, wakes, tid, name in sorted(rows, reverse=True):
        if cpu >= 0.05 or wakes >= 1:
            role = "window" if tid == tavir.pid else ""
            print(f"   {cpu:6.2f} %  {wakes:7.1f} wakes/s  {tid:>8} {name:<16} {role}")
    sys.stdout.flush()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default="build")
    parser.add_argument("--seconds", type=float, default=30.0)
    parser.add_argument("--cases", default="following,minimised,still")
    arguments = parser.parse_args()
    build = Path(arguments.build).resolve()
    for case in arguments.cases.split(","):
        run_case(build, case, arguments.seconds)


if __name__ == "__main__":
    main()

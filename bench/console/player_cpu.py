#!/usr/bin/env python3
"""What an unattended player costs: starts `tavir-player --loop` on a program of 50 two-universe
scenes (by default 0.3 s fades, 0.2 s holds) against a simulated box, and prints the time from start to the
first level reaching the box, then the process's CPU (user + system, % of one core) per thread and
in all, and its memory (resident now and at its peak).

    bench/console/player_cpu.py [--build build] [--seconds 30] [--runs 3] [--fade 30 --hold 20]
                                [--report-interval-us 1000]

--fade and --hold (hundredths of a second) shape every scene: the default is a busy chase; an
installation's slow looks (say --fade 300 --hold 500) show what the player costs most of the day.
The simulated box takes one report a millisecond, as the real box's USB endpoint does; with
--report-interval-us 0 it takes them as fast as they come, which no USB box does.

Run by hand; nothing is asserted. Targets: under 1.5 % of a core and under 40 MB.
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from playing_console_cpu import program_json, stop_processes, thread_shares, thread_times, wait_for  # noqa: E402

WARM_UP_SECONDS = 3.0


def memory_kb(pid):
    fields = {}
    for line in Path(f"/proc/{pid}/status").read_text().splitlines():
        key, _, value = line.partition(":")
        if key in ("VmRSS", "VmHWM"):
            fields[key] = int(value.split()[0])
    return fields


def first_level_seconds(dump, started):
    """Seconds from `started` (monotonic, s) to the first report with a level above 0, from the box's
    dump (monotonic microseconds, 65-byte reports in hex); None when none came."""
    try:
        lines = dump.read_text().splitlines()
    except OSError:
        return None
    for line in lines:
        stamp, _, text = line.partition(" ")
        if len(text) != 130:
            continue
        report = bytes.fromhex(text)
        # As the box decodes a DMX slice: the command byte is scrambled with bytes 2 and 3, the slice's
        # levels start at byte 11, its length is in bytes 6 and 7.
        command = report[1] ^ report[2] ^ report[3]
        count = (report[6] ^ report[2]) | ((report[7] ^ report[3]) << 8)
        if command in (0xD0, 0x51) and count <= 54 and any(report[11:11 + count]):
            return int(stamp) / 1e6 - started
    return None


def run(build, seconds, fade, hold, report_interval_us):
    folder = Path(tempfile.mkdtemp(prefix="tavir-player-cpu-"))
    processes = []
    try:
        chases = folder / "TR-Chases"
        chases.mkdir()
        program = chases / "001 bench.shw"
        subprocess.run([str(build / "bin/tavir-file"), "build", str(program)], input=program_json(hold=hold, fade=fade).encode(), check=True)
        boxes = folder / ".boxsim"
        boxes.mkdir()
        dump = folder / "dump.txt"
        processes.append(subprocess.Popen([str(build / "bin/tavir-boxsim"), "--socket-dir", str(boxes),
                                           "--dump-reports", str(dump),
                                           "--report-interval-us", str(report_interval_us)], stdout=subprocess.DEVNULL,
                                          stderr=subprocess.DEVNULL))
        wait_for(lambda: any(boxes.glob("*.sock")), 10, "the simulated box")
        runtime = folder / "run"
        runtime.mkdir(mode=0o700)
        env = dict(os.environ, VXUSBDMX_SIM_DIR=str(boxes), XDG_RUNTIME_DIR=str(runtime))
        started = time.monotonic()
        player = subprocess.Popen([str(build / "bin/tavir-player"), "--folder", str(folder), "--loop", str(program)],
                                  env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        processes.append(player)
        wait_for(lambda: first_level_seconds(dump, started) is not None, 30, "the first level at the box")
        first = first_level_seconds(dump, started)
        time.sleep(WARM_UP_SECONDS)
        start_wall = time.monotonic()
        start_threads = thread_times(player.pid)
        time.sleep(seconds)
        end_wall = time.monotonic()
        end_threads = thread_times(player.pid)
        memory = memory_kb(player.pid)
        if player.poll() is not None:
            raise RuntimeError("the player ended during the measurement")
    finally:
        stop_processes(processes)
        shutil.rmtree(folder, ignore_errors=True)
    wall = end_wall - start_wall
    rows = thread_shares(start_threads, end_threads, wall)
    threads = [(name, cpu, wakes) for cpu, wakes, _, name in rows]
    return first, sum(row[0] for row in rows), memory, threads


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default="build", type=Path)
    parser.add_argument("--seconds", default=30, type=float)
    parser.add_argument("--runs", default=3, type=int)
    parser.add_argument("--fade", default=30, type=int, help="fade of every scene, hundredths of a second")
    parser.add_argument("--hold", default=20, type=int, help="hold of every scene, hundredths of a second")
    parser.add_argument("--report-interval-us", default=1000, type=int,
                        help="the simulated box takes one report every so many microseconds (0: at once)")
    args = parser.parse_args()
    for n in range(args.runs):
        first, cpu, memory, threads = run(args.build.resolve(), args.seconds, args.fade, args.hold,
                                           args.report_interval_us)
        print(f"run {n + 1}: first level at the box {first * 1000:.0f} ms after start; "
              f"CPU {cpu:.2f} % of a core; RSS {memory['VmRSS'] / 1024:.1f} MB (peak {memory['VmHWM'] / 1024:.1f} MB)")
        for name, share, wakeups in sorted(threads, key=lambda t: -t[1]):
            if share >= 0.01 or wakeups >= 1:
                print(f"    {name:<16} {share:6.2f} %  {wakeups:7.1f} wake-ups/s")


if __name__ == "__main__":
    main()

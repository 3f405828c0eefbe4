#!/usr/bin/env python3
"""Times two programs the same way, their runs interleaved so that a change in the machine's
load falls on both.

interleave.py [--runs N] [--warmup W] [--timeout S] [--marker TEXT | --rss-after S]
              --side NAME COMMAND [--before COMMAND] --side NAME COMMAND [--before COMMAND]

COMMAND and --before are shell commands; --before (once per side, in side order) runs untimed
ahead of each run of its side.
Each run lasts from the spawn of the process until:
  (default)       it ends; it must end with status 0;
  --marker TEXT   a line of its standard output contains TEXT (its process group is then stopped);
  --rss-after S   S seconds have passed; the figure is then its peak resident memory.
Prints one line per side, "NAME: median M UNIT (min A, max B, spread P%, N runs)" and, for
whole runs, the peak resident memory; then "ratio=R" (first side / second side, medians).
--timeout S bounds the wait for a marker. Exits 3 when a run fails (no marker within S seconds,
an early end, a failing status).
"""
import argparse
import os
import selectors
import signal
import statistics
import subprocess
import sys
import tempfile
import time


class RunFailed(Exception):
    pass


def group_ended(process):
    """True once the shell is reaped and no process of its group is left."""
    process.poll()
    try:
        os.killpg(process.pid, 0)
    except ProcessLookupError:
        return True
    return False


def stop(process):
    """Stops the run's whole process group and waits until all of it has ended: a launcher still
    saving its settings would hold its instance lock against the next run."""
    for signal_number in (signal.SIGTERM, signal.SIGKILL):
        try:
            os.killpg(process.pid, signal_number)
        except ProcessLookupError:
            break
        deadline = time.monotonic() + 3
        while not group_ended(process) and time.monotonic() < deadline:
            time.sleep(0.01)
        if group_ended(process):
            break
    process.wait()


def spawn(command, stdout):
    return subprocess.Popen(["/bin/sh", "-c", command], stdout=stdout,
                            stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL,
                            start_new_session=True)


def until_marker(command, marker, timeout):
    """Milliseconds from spawn to the marker line."""
    start = time.perf_counter()
    process = spawn(command, subprocess.PIPE)
    selector = selectors.DefaultSelector()
    selector.register(process.stdout, selectors.EVENT_READ)
    pending = b""
    try:
        while True:
            left = timeout - (time.perf_counter() - start)
            if left <= 0 or not selector.select(left):
                raise RunFailed(f"no '{marker.decode()}' line within {timeout:g} s")
            chunk = os.read(process.stdout.fileno(), 65536)
            if not chunk:
                raise RunFailed(f"ended without a '{marker.decode()}' line")
            pending += chunk
            if marker in pending:
                return (time.perf_counter() - start) * 1000.0, None
            pending = pending[-len(marker):]
    finally:
        selector.close()
        stop(process)
        process.stdout.close()


def peak_rss_after(command, seconds):
    """Peak resident memory (MB) of the process `seconds` after its start."""
    # exec: the shell becomes the program, so its status file is the program's.
    process = spawn("exec " + command, subprocess.DEVNULL)
    try:
        time.sleep(seconds)
        if process.poll() is not None:
            raise RunFailed("ended before it was measured")
        with open(f"/proc/{process.pid}/status") as status:
            for line in status:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1]) / 1024.0, None
        raise RunFailed("no VmHWM in its status")
    finally:
        stop(process)


def whole_run(command):
    """Seconds from spawn to exit, and the peak resident memory (MB) of the process tree."""
    # GNU time is a small parent: a child forked from this interpreter would count its memory.
    with tempfile.NamedTemporaryFile("r") as peak:
        start = time.perf_counter()
        status = subprocess.run(["/usr/bin/time", "-q", "-f", "%M", "-o", peak.name, "/bin/sh",
                                 "-c", command], stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL).returncode
        took = time.perf_counter() - start
        if status != 0:
            raise RunFailed(f"ended with status {status}")
        return took, int(peak.read().split()[-1]) / 1024.0


def measure(args, command):
    if args.marker:
        return until_marker(command, args.marker.encode(), args.timeout)
    if args.rss_after:
        return peak_rss_after(command, args.rss_after)
    return whole_run(command)


def describe(name, figures, unit, memory):
    median = statistics.median(figures)
    spread = (max(figures) - min(figures)) / median * 100.0 if median else 0.0
    text = (f"{name}: median {median:.{3 if unit == 's' else 1}f} {unit} (min {min(figures):.3g}, "
            f"max {max(figures):.3g}, spread {spread:.0f}%, {len(figures)} runs)")
    if memory:
        text += f", peak resident memory {statistics.median(memory):.1f} MB"
    return text


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, default=9)
    parser.add_argument("--warmup", type=int, default=1)
    parser.add_argument("--timeout", type=float, default=20.0)
    parser.add_argument("--marker")
    parser.add_argument("--rss-after", type=float)
    parser.add_argument("--side", nargs=2, action="append", metavar=("NAME", "COMMAND"),
                        required=True)
    parser.add_argument("--before", action="append", default=[])
    args = parser.parse_args()
    if len(args.side) != 2:
        parser.error("two sides")
    befores = (args.before + ["", ""])[:2]
    unit = "ms" if args.marker else "MB" if args.rss_after else "s"
    figures = [[], []]
    memory = [[], []]
    try:
        for run in range(args.warmup + args.runs):
            # Alternate which side goes first, so neither always follows the other.
            order = (0, 1) if run % 2 == 0 else (1, 0)
            for side in order:
                if befores[side]:
                    subprocess.run(["/bin/sh", "-c", befores[side]], check=True)
                figure, peak = measure(args, args.side[side][1])
                if run >= args.warmup:
                    figures[side].append(figure)
                    if peak is not None:
                        memory[side].append(peak)
    except RunFailed as failure:
        print(f"{args.side[side][0]}: {failure}", file=sys.stderr)
        return 3
    for side in (0, 1):
        print(describe(args.side[side][0], figures[side], unit, memory[side]))
    print("ratio=%.2f" % (statistics.median(figures[0]) / statistics.median(figures[1])))
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Times process start to first painted window.

first_paint.py --marker TEXT [--runs N] [--warmup W] [--timeout S] [--label NAME] -- COMMAND...

Starts COMMAND W + N times, one after another; the first W runs only warm the caches. Each run lasts from the spawn until a line of its
standard output contains TEXT; the process (and its process group) is then stopped. Prints
"NAME: median M ms (min A, max B, N runs)". Exits 3 with a message when a run shows no marker
within S seconds or ends without it.
"""
import argparse
import os
import selectors
import signal
import statistics
import subprocess
import sys
import time


def stop(process):
    try:
        os.killpg(process.pid, signal.SIGTERM)
    except ProcessLookupError:
        return
    try:
        process.wait(timeout=3)
    except subprocess.TimeoutExpired:
        os.killpg(process.pid, signal.SIGKILL)
        process.wait()


def time_one(command, marker, timeout):
    """Milliseconds from spawn to the marker line, or None."""
    start = time.perf_counter()
    process = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                               stdin=subprocess.DEVNULL, start_new_session=True)
    selector = selectors.DefaultSelector()
    selector.register(process.stdout, selectors.EVENT_READ)
    pending = b""
    try:
        while True:
            left = timeout - (time.perf_counter() - start)
            if left <= 0 or not selector.select(left):
                return None
            chunk = os.read(process.stdout.fileno(), 65536)
            if not chunk:
                return None
            pending += chunk
            if marker in pending:
                return (time.perf_counter() - start) * 1000.0
            pending = pending[-len(marker):]
    finally:
        selector.close()
        stop(process)
        process.stdout.close()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--marker", required=True)
    parser.add_argument("--runs", type=int, default=7)
    parser.add_argument("--warmup", type=int, default=1)
    parser.add_argument("--timeout", type=float, default=20.0)
    parser.add_argument("--label", default="program")
    parser.add_argument("command", nargs=argparse.REMAINDER)
    args = parser.parse_args()
    command = args.command[1:] if args.command[:1] == ["--"] else args.command
    if not command:
        parser.error("no command")
    times = []
    for _ in range(args.warmup + args.runs):
        took = time_one(command, args.marker.encode(), args.timeout)
        if took is None:
            print(f"{args.label}: no '{args.marker}' line on standard output within "
                  f"{args.timeout:g} s", file=sys.stderr)
            return 3
        times.append(took)
    times = times[args.warmup:]
    print(f"{args.label}: median {statistics.median(times):.1f} ms "
          f"(min {min(times):.1f}, max {max(times):.1f}, {len(times)} runs)")
    return 0


if __name__ == "__main__":
    sys.exit(main())

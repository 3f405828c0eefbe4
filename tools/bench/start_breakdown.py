#!/usr/bin/env python3
"""Where a launcher's start goes, stage by stage, as medians over several runs.

start_breakdown.py [--runs N] [--timeout S] COMMAND

COMMAND (a shell command) starts a launcher with diagnostics on. Each run lasts from its spawn
until its "event: window on screen" line; the launcher's "start timing: STAGE T ms" lines count
from the start of its main function. Prints one line: the time before main (starting the process
and loading its libraries, the spawn-to-screen time less the launcher's own count), then each
stage's share (the time since the stage before it), medians in ms. Exits 3 when a run fails.
"""
import argparse
import re
import statistics
import subprocess
import sys
import time

sys.dont_write_bytecode = True  # no cache folder beside the scripts
from interleave import stop  # noqa: E402

TIMING = re.compile(r"^start timing: (.+) ([0-9.]+) ms$")
MARKER = "event: window on screen"


def one_run(command, timeout):
    """Wall ms from spawn to the marker, and the (stage, cumulative ms) pairs."""
    start = time.perf_counter()
    process = subprocess.Popen(["/bin/sh", "-c", command], stdout=subprocess.PIPE,
                               stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL,
                               start_new_session=True, text=True)
    stages = []
    try:
        for line in process.stdout:
            if time.perf_counter() - start > timeout:
                break
            match = TIMING.match(line.strip())
            if match:
                stages.append((match.group(1), float(match.group(2))))
            elif MARKER in line:
                return (time.perf_counter() - start) * 1000.0, stages
        raise RuntimeError(f"no '{MARKER}' line within {timeout:g} s")
    finally:
        stop(process)
        process.stdout.close()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, default=9)
    parser.add_argument("--timeout", type=float, default=20.0)
    parser.add_argument("command")
    args = parser.parse_args()
    shares = {}
    try:
        for _ in range(args.runs):
            wall, stages = one_run(args.command, args.timeout)
            if not stages:
                raise RuntimeError("no start timing lines")
            shares.setdefault("before main", []).append(wall - stages[-1][1])
            previous = 0.0
            for stage, at in stages:
                shares.setdefault(stage, []).append(at - previous)
                previous = at
    except RuntimeError as error:
        print(f"start_breakdown: {error}", file=sys.stderr)
        return 3
    parts = [f"{stage} {statistics.median(values):.1f}" for stage, values in shares.items()]
    print(f"start breakdown, medians of {args.runs} runs in ms: " + ", ".join(parts))
    return 0


if __name__ == "__main__":
    sys.exit(main())

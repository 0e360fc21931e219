#!/usr/bin/env python3
"""Output written through the console unit reaches a pipe at a normal exit without a flush.

    exit_output.py PROGRAM [--wine WRAPPER] [--wrapper COMMAND]

PROGRAM is the exit writer (tests/probe/ExitWriter.cpp); with --wine the Windows .exe run
through WRAPPER, with --wrapper a command put in front of it (memcheck). Each case runs it with
standard output a pipe and compares every byte.
"""
import argparse
import os
import subprocess
import sys

import tolvane_test as tt

TAIL = ["from main", "function-local static", "static object"]


def expected(extra, eol):
    lines = ["filler line to grow the buffer"] * extra + TAIL
    return "".join(line + eol for line in lines).encode()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("program")
    tt.add_target_options(parser)
    args = parser.parse_args()
    target = tt.Target(args.program, args.wine, args.wrapper)

    def run_case(extra):
        result = subprocess.run(target.command([str(extra)]), stdin=subprocess.DEVNULL,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=120)
        want = expected(extra, target.eol)
        problems = []
        if result.returncode != 0:
            problems.append("exit status %d" % result.returncode)
        if result.stdout != want:
            problems.append("standard output %r... (%d bytes), expected %r... (%d bytes)"
                            % (result.stdout[-120:], len(result.stdout), want[-120:], len(want)))
        if result.stderr and not target.windows:
            problems.append("standard error: %r" % result.stderr[:600])
        return problems

    loop = tt.CaseLoop()
    # A short text, and one past the buffer's first rooms.
    for extra in (0, 2000):
        loop.run("%d filler lines" % extra, lambda: run_case(extra))
    return loop.finish()


if __name__ == "__main__":
    sys.exit(main())

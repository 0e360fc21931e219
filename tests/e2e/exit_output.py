#!/usr/bin/env python3
"""Output written through the console unit reaches a pipe at a normal exit without a flush.

    exit_output.py PROGRAM [--wine WRAPPER] [--wrapper COMMAND]

PROGRAM is the exit writer (tests/probe/ExitWriter.cpp); with --wine the Windows .exe run
through WRAPPER, with --wrapper a command put in front of it (memcheck). Each case runs it with
standard output a pipe and compares every byte.
"""
import argparse
import shlex
import subprocess
import sys

TAIL = ["from main", "function-local static", "static object"]


def expected(extra, eol):
    lines = ["filler line to grow the buffer"] * extra + TAIL
    return "".join(line + eol for line in lines).encode()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("program")
    parser.add_argument("--wine")
    parser.add_argument("--wrapper")
    args = parser.parse_args()
    command = shlex.split(args.wrapper) if args.wrapper else []
    if args.wine:
        command.append(args.wine)
    command.append(args.program)
    eol = "\r\n" if args.wine else "\n"
    failed = 0
    # A short text, and one past the buffer's first rooms.
    for extra in (0, 2000):
        result = subprocess.run(command + [str(extra)], stdin=subprocess.DEVNULL,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=120)
        want = expected(extra, eol)
        problems = []
        if result.returncode != 0:
            problems.append("exit status %d" % result.returncode)
        if result.stdout != want:
            problems.append("standard output %r... (%d bytes), expected %r... (%d bytes)"
                            % (result.stdout[-120:], len(result.stdout), want[-120:], len(want)))
        if result.stderr and not args.wine:
            problems.append("standard error: %r" % result.stderr[:600])
        if problems:
            failed += 1
            print("FAIL %d filler lines" % extra)
            for p in problems:
                print("  " + p)
        else:
            print("ok   %d filler lines" % extra)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Checks that colours really reach a terminal: runs the program in a pseudo-terminal, lets a
terminal emulator (pyte) draw what it wrote, and looks at the cells of an error message.

    terminal_colors.py BINARY [--wine WRAPPER]

The error message must be white on dark red, and the cell right after its last character must
have the default background again (the colours are reset before the line break, so the red band
ends with the text). Under Wine the program writes to Wine's console, which turns the console
attributes into escape sequences on the terminal. Exits with 77 (skipped) when pyte is missing.
"""

import argparse
import fcntl
import os
import pty
import select
import struct
import subprocess
import sys
import termios

try:
    import pyte
except ImportError:
    print("pyte is not installed (Debian: python3-pyte); skipped")
    sys.exit(77)

COLUMNS, ROWS = 120, 30
MESSAGE = "Invalid value for the -s option!"


def run_in_terminal(command):
    master, slave = pty.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", ROWS, COLUMNS, 0, 0))
    env = dict(os.environ, TERM="xterm-256color")
    proc = subprocess.Popen(command, stdin=slave, stdout=slave, stderr=slave, env=env,
                            close_fds=True)
    os.close(slave)
    output = b""
    while True:
        ready, _, _ = select.select([master], [], [], 60)
        if not ready:
            break
        try:
            data = os.read(master, 65536)
        except OSError:  # the other side is closed
            break
        if not data:
            break
        output += data
    status = proc.wait(timeout=60)
    os.close(master)
    return status, output


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("binary")
    parser.add_argument("--wine")
    args = parser.parse_args()

    command = ([args.wine] if args.wine else []) + [args.binary, "-s", "bad"]
    status, output = run_in_terminal(command)
    screen = pyte.Screen(COLUMNS, ROWS)
    pyte.ByteStream(screen).feed(output)

    failures = []
    if status != 1:
        failures.append("exit status %d, expected 1" % status)
    rows = [r for r in range(ROWS)
            if "".join(screen.buffer[r][c].data for c in range(COLUMNS)).startswith(MESSAGE)]
    if not rows:
        failures.append("the message is not on the screen")
    else:
        line = screen.buffer[rows[0]]
        for column, char in enumerate(MESSAGE):
            cell = line[column]
            # White is the bright grey: pyte shows it as "white" drawn bold.
            if cell.fg != "white" or not cell.bold or cell.bg != "red":
                failures.append("column %d %r: fg %s%s on %s, expected bright white on red"
                                % (column, cell.data, "bold " if cell.bold else "", cell.fg,
                                   cell.bg))
                break
        after = line[len(MESSAGE)]
        if after.bg != "default":
            failures.append("the background after the message is %s, not the default" % after.bg)
    if failures:
        print("FAIL: " + "\n  ".join(failures))
        print("terminal output: %r" % output[:2000])
        return 1
    print("ok   error message white on dark red, default background after it")
    return 0


if __name__ == "__main__":
    sys.exit(main())

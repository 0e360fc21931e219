#!/usr/bin/env python3
"""Checks that colours really reach a terminal: runs the program in a pseudo-terminal, lets a
terminal emulator (pyte) draw what it wrote, and looks at the cells.

    terminal_colors.py BINARY [--wine WRAPPER]

- An error message is white on dark red, and the cell right after its last character has the
  default background again (the colours are reset before the line break).
- The command in the hint and the licence name are white on black as the markup names them,
  black included: on a light terminal the default background would leave white on white. The
  text around them is in the terminal's own colours.
- No line break is written while colours are in force (a scrolling terminal fills the new line
  with the background in force).
- A non-empty NO_COLOR, and TERM=dumb, give plain text: no escape sequence at all. An empty
  NO_COLOR does not count.

Under Wine the program writes to Wine's console, which turns the console attributes into escape
sequences of its own; there the error colours and NO_COLOR are checked on the drawn cells, and
the other checks, which are about the POSIX port's own sequences, are left out. Exits with 77
(skipped) when pyte is missing.
"""

import argparse
import os
import re
import sys

import pty_run
import tolvane_test as tt

try:
    import pyte
except ImportError:
    print("pyte is not installed (Debian: python3-pyte); skipped")
    sys.exit(77)

COLUMNS, ROWS = 200, 60
ERROR = "Invalid value for the -s option!"
SGR = re.compile(rb"\x1b\[([0-9;]*)m")


def run_in_terminal(command, env_changes):
    env = dict(os.environ, TERM="xterm-256color")
    env.pop("NO_COLOR", None)
    for name, value in env_changes.items():
        if value is None:
            env.pop(name, None)
        else:
            env[name] = value
    return pty_run.run_in_terminal(command, env, 60, (COLUMNS, ROWS))


class Run:
    def __init__(self, args, command, env):
        self.args, self.env = args, env
        self.status, self.output = run_in_terminal(command + args, env)
        self.screen = pyte.Screen(COLUMNS, ROWS)
        pyte.ByteStream(self.screen).feed(self.output)

    def describe(self):
        env = " ".join("%s=%s" % item for item in self.env.items())
        return ("%s %s" % (env, " ".join(self.args))).strip()

    def row_text(self, row):
        return "".join(self.screen.buffer[row][c].data for c in range(COLUMNS))

    def find(self, text):
        """(row, column) of the first occurrence of text on the screen, or None."""
        for row in range(ROWS):
            column = self.row_text(row).find(text)
            if column >= 0:
                return row, column
        return None

    def cells(self, row, column, length):
        return [self.screen.buffer[row][column + i] for i in range(length)]


def colour_of(cell):
    return "%s%s on %s" % ("bold " if cell.bold else "", cell.fg, cell.bg)


def expect_cells(failures, run, text, fg, bold, bg, what):
    where = run.find(text)
    if where is None:
        failures.append("%s: %r is not on the screen" % (run.describe(), text))
        return None
    row, column = where
    for i, cell in enumerate(run.cells(row, column, len(text))):
        if cell.fg != fg or cell.bold != bold or cell.bg != bg:
            failures.append("%s: %s, column %d %r is %s, expected %s%s on %s"
                            % (run.describe(), what, column + i, cell.data, colour_of(cell),
                               "bold " if bold else "", fg, bg))
            break
    return where


def expect_plain_cells(failures, run):
    for row in range(ROWS):
        for column in range(COLUMNS):
            cell = run.screen.buffer[row][column]
            if cell.fg != "default" or cell.bg != "default" or cell.bold:
                failures.append("%s: row %d column %d %r is %s, expected plain text"
                                % (run.describe(), row, column, cell.data, colour_of(cell)))
                return


def line_breaks_in_colour(output):
    """The number of line breaks written while an SGR sequence other than a reset is in force."""
    coloured = False
    count = 0
    position = 0
    for match in SGR.finditer(output):
        count += output.count(b"\n", position, match.start()) if coloured else 0
        codes = match.group(1)
        coloured = codes not in (b"", b"0", b"39;49")
        position = match.end()
    return count + (output.count(b"\n", position) if coloured else 0)


def check_error_colours(failures, run):
    if run.status != 1:
        failures.append("%s: exit status %d, expected 1" % (run.describe(), run.status))
    # White is the bright grey: pyte shows it as "white" drawn bold.
    where = expect_cells(failures, run, ERROR, "white", True, "red", "the error message")
    if where is not None:
        after = run.screen.buffer[where[0]][where[1] + len(ERROR)]
        if after.bg != "default":
            failures.append("%s: the background after the message is %s, not the default"
                            % (run.describe(), after.bg))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("binary")
    parser.add_argument("--wine")
    args = parser.parse_args()
    target = tt.Target(args.binary, args.wine)
    command = target.command([])
    wine = target.windows
    failures = []

    run = Run(["-s", "bad"], command, {})
    check_error_colours(failures, run)
    # An empty NO_COLOR asks for nothing.
    check_error_colours(failures, Run(["-s", "bad"], command, {"NO_COLOR": ""}))

    if not wine:
        # The hint after a parse error: "Try " plain, the command white on black, the rest plain.
        run = Run(["-x"], command, {})
        if run.status != 2:
            failures.append("%s: exit status %d, expected 2" % (run.describe(), run.status))
        expect_cells(failures, run, "Try ", "default", False, "default", "the hint's start")
        expect_cells(failures, run, "tolvane --help", "white", True, "black", "the hint's command")
        expect_cells(failures, run, " for more information.", "default", False, "default",
                     "the hint's end")

        run = Run(["--license"], command, {})
        if run.status != 0:
            failures.append("%s: exit status %d, expected 0" % (run.describe(), run.status))
        expect_cells(failures, run, "MIT License", "white", True, "black", "the licence name")
        where = run.find("MIT License")
        if where is not None and run.screen.buffer[where[0]][where[1] + 11].bg != "default":
            failures.append("%s: the background after the licence name is not the default"
                            % run.describe())

        # Line breaks in the start colours, on the help screen and in a message of two lines.
        for shown in (["--help"], ["-w", "bad\nvalue"]):
            run = Run(shown, command, {})
            count = line_breaks_in_colour(run.output)
            if count:
                failures.append("%s: %d line breaks written in colour" % (run.describe(), count))
        expect_cells(failures, run, "value", "white", True, "red", "the second line of the message")

    # Colours off: the same texts, with no colour at all.
    offs = [{"NO_COLOR": "1"}] + ([] if wine else [{"TERM": "dumb"}, {"NO_COLOR": "0", "TERM": "dumb"}])
    for env in offs:
        for shown, status in ((["-s", "bad"], 1), (["-x"], 2), (["--license"], 0), (["--help"], 0)):
            run = Run(shown, command, env)
            if run.status != status:
                failures.append("%s: exit status %d, expected %d" % (run.describe(), run.status, status))
            if not wine and b"\x1b" in run.output:
                failures.append("%s: an escape sequence in plain output: %r"
                                % (run.describe(), run.output[:300]))
            expect_plain_cells(failures, run)
            if shown == ["-s", "bad"] and run.find(ERROR) is None:
                failures.append("%s: the message is not on the screen" % run.describe())
            if shown == ["-x"] and run.find("Try tolvane --help for more information.") is None:
                failures.append("%s: the hint is not on the screen without its markup"
                                % run.describe())

    if failures:
        print("FAIL: " + "\n  ".join(failures))
        return 1
    print("ok   error colours, %scolours off with %s"
          % ("" if wine else "hint and licence white on black, line breaks in the start colours, ",
             "NO_COLOR" if wine else "NO_COLOR and TERM=dumb"))
    return 0


if __name__ == "__main__":
    sys.exit(main())

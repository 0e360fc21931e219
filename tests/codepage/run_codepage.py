#!/usr/bin/env python3
"""The Windows program's redirected output in the console's output code page.

    run_codepage.py BINARY --runner RUNNER [--wine WRAPPER]

Under Wine (--wine) each case starts the code-page runner (CodePageRunner.cpp) in a
pseudo-terminal, which is what gives a program under Wine a console; on Windows the runner is
started directly, in a new console of its own. The runner sets its console's output code page and starts
BINARY with an invalid -w value, whose message echoes the value, and standard output redirected:
to a file while BINARY shares the console, or to a pipe when BINARY runs without a console. The
bytes that arrive must be the message in that code page, each character the code page lacks
written as "?", or UTF-8 when there is no console.
"""

import argparse
import os
import sys
import tempfile

import subprocess

if sys.platform != "win32":
    import pty_run
import tolvane_test as tt

MESSAGE = "Invalid value for the -w option: {}\r\nExpected: finish OR idle\r\n"

# name, console output code page, how BINARY runs, the -w value, the encoding of the output
CASES = [
    ("866: Cyrillic", 866, "console", "\u0416\u0443\u043a", "cp866"),
    ("866: what the code page lacks is '?', no look-alike", 866, "console",
     "\u0416\u00e9\u20ac\u4e2d", "cp866"),
    ("1252: another code page", 1252, "console", "\u00e9\u20ac\u0416", "cp1252"),
    ("65001: UTF-8", 65001, "console", "\u0416\u0443\u043a\u20ac\u4e2d", "utf-8"),
    ("no console: UTF-8, whatever the parent's console holds", 866, "detached",
     "\u0416\u0443\u043a\u20ac\u4e2d", "utf-8"),
]


def escaped(text):
    """The runner's \\uXXXX form: the host's locale cannot change an ASCII command line."""
    return "".join(c if ord(c) < 0x80 else "\\u%04x" % ord(c) for c in text)


def run_in_terminal(command, timeout=60):
    """Runs command with a pseudo-terminal as its standard handles (on Windows in a new
    console); returns (status, output)."""
    if sys.platform == "win32":
        done = subprocess.run(command, capture_output=True, timeout=timeout,
                              creationflags=subprocess.CREATE_NEW_CONSOLE)
        return done.returncode, (done.stdout + done.stderr).decode(errors="replace")
    return pty_run.run_in_terminal(command, dict(os.environ, TERM="xterm-256color"), timeout)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("binary")
    parser.add_argument("--runner", required=True)
    parser.add_argument("--wine", help="wrapper that runs a Windows program (Wine)")
    args = parser.parse_args()
    target = tt.Target(args.binary, args.wine)

    def run_case(work, index, code_page, mode, value, encoding):
        out_path = os.path.join(work, "out%d.txt" % index)
        command = target.command([str(code_page), mode, target.target_path(out_path),
                                  target.target_path(target.binary), "-w", escaped(value), "x"],
                                 os.path.abspath(args.runner))
        status, terminal = run_in_terminal(command)
        expected = MESSAGE.format(value).encode(encoding, errors="replace")
        try:
            with open(out_path, "rb") as f:
                actual = f.read()
        except FileNotFoundError:
            actual = None
        problems = []
        if status != 1:
            problems.append("exit status %d, expected 1" % status)
        if actual != expected:
            problems.append("output %r, expected %r" % (actual, expected))
        if problems:
            problems.append("terminal: %r" % terminal[-500:])
        return problems

    loop = tt.CaseLoop()
    with tempfile.TemporaryDirectory(prefix="tolvane-codepage-") as work:
        for index, (name, code_page, mode, value, encoding) in enumerate(CASES):
            loop.run(name, lambda: run_case(work, index, code_page, mode, value, encoding))
    return loop.finish()


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""What the POSIX launcher hands on, byte for byte.

    argv_boundary.py BINARY

Each argv element reaches the launcher as one argument: a quote, a blank or an option text
inside it is data, and bytes that are not UTF-8 are passed on unchanged. Every case runs the
real binary with a recorder in place of the started program or of the desktop opener and the
editor; a recorder writes its working directory and each of its arguments, NUL-terminated, to
the file $RECORD_LOG. A case passes when the recorders saw exactly what the case expects, and
nothing else was started (the hostile names below would create the file "pwned").
"""
import os
import shutil
import subprocess
import sys
import tempfile

import tolvane_test as tt

RECORDER = b"""#!/bin/sh
{ printf '%s\\0' "$(pwd)"; for a in "$@"; do printf '%s\\0' "$a"; done; } >> "$RECORD_LOG"
printf '\\n' >> "$RECORD_LOG"
"""

# A file name that once turned into "sh -p -c 'touch pwned'" on its way to the launcher.
INJECTION = b'sh" -p "-c touch pwned'


class Case:
    def __init__(self, name, args, records, exit=0, files=(), dirs=(), env=None):
        self.name = name
        self.args = args        # bytes; b"{rec}" stands for the recorder program's path and
        #                         b"{work}" for the case's working directory
        self.records = records  # the expected records: [working directory or None, arg, ...]
        self.exit = exit
        self.files = files      # plain files made in the working directory first
        self.dirs = dirs        # folders made in the working directory first
        self.env = env or {}


def rec(*args, cwd=None):
    return [cwd] + list(args)


CASES = [
    # --- One argv element is one argument, whatever it holds.
    Case("-p with a quoted run", [b"{rec}", b"-p", b'"a b" c', b"-w"], [rec(b"a b", b"c")]),
    Case("-p= with a quoted run", [b"{rec}", b'-p="a b" c', b"-w"], [rec(b"a b", b"c")]),
    Case("--params= with a quoted run", [b"{rec}", b'--params="a b" c', b"-w"],
         [rec(b"a b", b"c")]),
    Case("-p with a lone quote before -w", [b"{rec}", b"-p", b'"a', b"-w"], [rec(b"a")]),
    Case("-p holding option texts", [b"{rec}", b"-p", b"x -w -o runas", b"-w"],
         [rec(b"x", b"-w", b"-o", b"runas")]),
    Case("-p= holding a stop marker", [b"{rec}", b"-p=-- -h", b"-w"], [rec(b"--", b"-h")]),
    Case("printf example", [b"{rec}", b"-p", b'"%s|" "a b" c', b"-w"],
         [rec(b"%s|", b"a b", b"c")]),
    Case("an empty element is skipped", [b"{rec}", b"", b"-w", b""], [rec()]),
    # A value wholly in quotes keeps them: the shell has unquoted argv already.
    Case("-p with two quoted runs", [b"{rec}", b"-p", b'"a b" "c d"', b"-w"],
         [rec(b"a b", b"c d")]),
    Case("-p with one quoted run", [b"{rec}", b"-p", b'"one two"', b"-w"], [rec(b"one two")]),
    Case("-d named with quotes", [b"{rec}", b"-d", b'"x"', b"-w"], [rec(cwd=b'{work}/"x"')],
         dirs=[b'"x"']),
    Case("-d with quotes, blanks and an option text inside",
         [b"{rec}", b"-d", b'my "dir" -o runas', b"-w"],
         [rec(cwd=b'{work}/my "dir" -o runas')], dirs=[b'my "dir" -o runas']),
    Case("FILE that would split into an injected command", [INJECTION],
         [rec(INJECTION)], files=[INJECTION]),
    Case("FILE with blanks and option texts", [b"a -o runas -w.txt"],
         [rec(b"a -o runas -w.txt")], files=[b"a -o runas -w.txt"]),
    Case("FILE holding a quote", [b'say "hi".txt'], [rec(b'say "hi".txt')],
         files=[b'say "hi".txt']),
    Case("FILE holding a line break", [b"two\nlines.txt"], [rec(b"two\nlines.txt")],
         files=[b"two\nlines.txt"]),
    Case("-o edit with a name that reads as an editor command", [b"+!touch pwned", b"-o", b"edit"],
         [rec(b"./+!touch pwned")], files=[b"+!touch pwned"], env={"VISUAL": "{rec}"}),
    Case("a name that reads as an option of the opener", [b"%TOLVANE_E2E_NAME%"],
         [rec(b"./--help")], files=[b"--help"], env={"TOLVANE_E2E_NAME": "--help"}),

    # --- Names byte-exact: what is not UTF-8 reaches the handler unchanged.
    Case("a stray byte", [b"bad\xff.txt"], [rec(b"bad\xff.txt")], files=[b"bad\xff.txt"]),
    Case("an overlong form", [b"over\xc0\xaflong"], [rec(b"over\xc0\xaflong")],
         files=[b"over\xc0\xaflong"]),
    Case("an encoded surrogate", [b"sur\xed\xa0\x80.txt"], [rec(b"sur\xed\xa0\x80.txt")],
         files=[b"sur\xed\xa0\x80.txt"]),
    Case("the encoded form of an escape unit", [b"esc\xed\xb3\xbf"], [rec(b"esc\xed\xb3\xbf")],
         files=[b"esc\xed\xb3\xbf"]),
    Case("a cut-short sequence", [b"cut\xe6\x97"], [rec(b"cut\xe6\x97")], files=[b"cut\xe6\x97"]),
    Case("valid UTF-8", ["Жук ☃.txt".encode()], [rec("Жук ☃.txt".encode())],
         files=["Жук ☃.txt".encode()]),
    Case("-o edit with a stray byte", [b"ed\xfe.txt", b"-o", b"edit"], [rec(b"ed\xfe.txt")],
         files=[b"ed\xfe.txt"], env={"VISUAL": "{rec}"}),
    Case("-p bytes", [b"{rec}", b"-p", b"\xff \xc3\xa9 \xed\xa0\x80", b"-w"],
         [rec(b"\xff", b"\xc3\xa9", b"\xed\xa0\x80")]),
    Case("-d bytes", [b"{rec}", b"-d", b"dir\xff", b"-w"], [rec(cwd=b"{work}/dir\xff")],
         dirs=[b"dir\xff"]),
    Case("an environment value in -d", [b"{rec}", b"-d", b"%TOLVANE_E2E_DIR%", b"-w"],
         [rec(cwd=b"{work}/env\xfe")], dirs=[b"env\xfe"],
         env={"TOLVANE_E2E_DIR": b"{work}/env\xfe"}),
]


def fill(value, values):
    return tt.fill(value.encode() if isinstance(value, str) else value, values)


def read_records(path):
    if not os.path.exists(path):
        return []
    with open(path, "rb") as f:
        data = f.read()
    records = []
    for chunk in data.split(b"\0\n"):
        if chunk:
            records.append(chunk.split(b"\0"))
    return records


def run_case(binary, case, root, index):
    work = os.path.join(root, "case%02d" % index).encode()
    os.mkdir(work)
    bin_dir = os.path.join(work, b".bin")
    os.mkdir(bin_dir)
    recorder = os.path.join(bin_dir, b"recorder")
    with open(recorder, "wb") as f:
        f.write(RECORDER)
    os.chmod(recorder, 0o755)
    # The desktop opener is the recorder too; PATH holds nothing else but the system's tools.
    os.symlink(recorder, os.path.join(bin_dir, b"xdg-open"))
    log = os.path.join(root, "case%02d.log" % index).encode()
    values = {"rec": recorder, "work": work}
    for name in case.files:
        with open(os.path.join(work, name), "wb") as f:
            f.write(b"text\n")
    for name in case.dirs:
        os.mkdir(os.path.join(work, name))

    env = {k: v for k, v in os.environb.items() if k not in (b"VISUAL", b"EDITOR")}
    env[b"PATH"] = bin_dir + b":/usr/bin:/bin"
    env[b"RECORD_LOG"] = log
    env[b"NO_COLOR"] = b"1"
    for key, value in case.env.items():
        env[key.encode()] = fill(value, values)
    args = [binary.encode()] + [fill(a, values) for a in case.args]
    result = subprocess.run(args, cwd=work, env=env, stdin=subprocess.DEVNULL,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60)

    failures = []
    if result.returncode != case.exit:
        failures.append("exit status %d, expected %d; output %r"
                        % (result.returncode, case.exit, result.stdout[:400]))
    if result.stderr:
        failures.append("standard error is not empty: %r" % result.stderr[:200])
    expected = []
    for record in case.records:
        cwd = fill(record[0], values) if record[0] is not None else work
        expected.append([cwd] + [fill(a, values) for a in record[1:]])
    got = read_records(log)
    # A handler that is not waited for may still be writing: give it a moment.
    if len(got) < len(expected):
        for _ in range(50):
            subprocess.run(["sleep", "0.1"])
            got = read_records(log)
            if len(got) >= len(expected):
                break
    if got != expected:
        failures.append("recorded %r, expected %r" % (got, expected))
    if os.path.exists(os.path.join(work, b"pwned")):
        failures.append("a command hidden in an argument was run")
    return failures


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    binary = os.path.abspath(sys.argv[1])
    root = tempfile.mkdtemp(prefix="tolvane-argv.")
    loop = tt.CaseLoop()
    try:
        for index, case in enumerate(CASES):
            loop.run(case.name, lambda: run_case(binary, case, root, index))
    finally:
        shutil.rmtree(root, ignore_errors=True)
    return loop.finish()


if __name__ == "__main__":
    sys.exit(main())

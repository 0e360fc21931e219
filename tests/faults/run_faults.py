#!/usr/bin/env python3
"""Fault tests of the tolvane binary: each case ends with its documented exit status and output,
without a crash, a hang or a word on standard error.

    run_faults.py BINARY --probe PROBE [--emulator WRAPPER --no-console-helper EXE]
                  [--wrapper "CMD ..."] [--launches N] [-k NAME]

BINARY is the native program, or with --emulator (or --wine) the Windows .exe run through
WRAPPER (Wine);
the no-console helper then starts it without any console or standard handle. --wrapper puts a
command such as valgrind in front of every run of the binary. The probe is the small program the
launches start (it logs its arguments to $TOLVANE_PROBE_LOG, and on POSIX every descriptor above
2 it inherited; it sleeps $TOLVANE_PROBE_SLEEP_MS and exits with $TOLVANE_PROBE_EXIT).

Every case is one row of CASES. Probes and handlers that a case leaves running are found by a
token in their environment and ended after the case. The launch loop runs in a child Python
process of its own, which makes itself the reaper of orphaned processes so that a child the
launcher failed to reap shows up as its zombie.
"""

import argparse
import ctypes
import fcntl
import os
import resource
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
import uuid

import tolvane_test as tt

RUN_TIMEOUT = 60        # no case may take this long: it counts as a hang
NEVER_MS = 3600000      # a probe that does not end by itself within any case
QUICK_MS = 1000         # a probe that ends by itself soon, for the waits without limit

F_SETPIPE_SZ = getattr(fcntl, "F_SETPIPE_SZ", 1031)
# The stdout kinds run through the no-console helper on Windows.
NO_CONSOLE = ("no-console", "invalid-handle", "closed-handle")
PR_SET_CHILD_SUBREAPER = 36


# --- The table ------------------------------------------------------------------------------------

class Case:
    def __init__(self, name, args, exit, out=None, systems=("posix", "windows"), stdout="file",
                 probe=None, sleep_ms=0, env=None, setup=None, opener=None, handlers=None,
                 start=None, min_seconds=0, max_seconds=0, max_rss_mb=0, check=None, after=None,
                 no_wrapper=None, xfail=None):
        self.name = name
        self.args = args          # "{probe}", "{missing}", "{dir}" are filled in; bytes as they are
        self.exit = exit          # expected exit status, or a tuple of the accepted ones
        self.out = out            # expected lines (list or callable(ctx)); None: not looked at
        self.systems = systems
        # "file" (captured), "pipe" (standard output and error each a pipe, read to their end,
        # as `out=$(tolvane ... 2>&1)` does), "closed", "full" (/dev/full), "pipe-gone" (reader
        # left before the
        # start), "pipe-cut" (reader reads one line of a full pipe and leaves), "head" (the
        # pipeline `tolvane ... | head -n 1`), "pipe-nonblocking" (a small pipe left
        # non-blocking, read late), "no-console" (Windows: no console and no standard handles;
        # POSIX: no standard descriptors), and on Windows "invalid-handle" and "closed-handle"
        # (no console, standard output INVALID_HANDLE_VALUE or a handle closed before the start)
        self.stdout = stdout
        # The probe when tolvane has returned: "ended", "running" (started, not ended), "began"
        # (started, either), or None (must not have been started).
        self.probe = probe
        self.sleep_ms = sleep_ms
        self.env = env or {}
        self.setup = setup        # callable(ctx, case_dir): prepares files in the working dir
        # POSIX: a fake desktop opener first on PATH; a dict with "exit" and "sleep" (seconds),
        # or "none" for a PATH on which there is no opener at all.
        self.opener = opener
        # POSIX: fake handlers first on PATH, {name: shell script body}; the body sees the
        # handler's arguments as "$@".
        self.handlers = handlers or {}
        # POSIX: how the process is started: "sigchld-ignored" (SIGCHLD set to SIG_IGN, which
        # the program inherits), "cwd-gone" (its working directory removed before it runs),
        # "nofile-3" (`ulimit -n 3`: no descriptor beyond the standard three can be had)
        self.start = start
        self.min_seconds = min_seconds  # a wait that is the feature: the least it must take
        # A run that must not wait (for a program that holds its output, say): a generous bound
        # on the time until the output's end was read.
        self.max_seconds = max_seconds
        self.max_rss_mb = max_rss_mb  # the most memory the run may take (not under --wrapper)
        self.check = check        # callable(ctx, status, lines) -> failures, instead of exit/out
        self.after = after        # callable(case_dir) -> failures: what the run left behind
        self.no_wrapper = no_wrapper  # why the case cannot run under --wrapper
        self.xfail = xfail        # the diagnosis of a known fault the case shows


def lines(*items):
    return list(items)


def banner(ctx):
    return tt.screen_lines("banner", "tolvane", ctx.os_short, ctx.eol)


def help_screen(ctx):
    return tt.screen_lines("help", "tolvane", ctx.os_short, ctx.eol)


def short_usage(message):
    return lambda ctx: message.split("\r\n") + tt.screen_lines("usage", "tolvane", ctx.os_short,
                                                                ctx.eol)


def copy_probe_as(name):
    def setup(ctx, case_dir):
        target = os.path.join(case_dir, name + ctx.exe_suffix)
        shutil.copy2(ctx.probe_host, target)
    return setup


def plant_probe(*names):
    """The probe under each of the names, folders made as needed: a program that must never run
    (check_probe with probe=None tells if it did)."""
    def setup(ctx, case_dir):
        for name in names:
            target = os.path.join(case_dir, name)
            os.makedirs(os.path.dirname(target), exist_ok=True)
            shutil.copy2(ctx.probe_host, target)
    return setup


# A handler that records its arguments, one a line, where the fake opener records its own.
RECORD_ARGS = 'for a in "$@"; do printf \'%s\\n\' "$a"; done > "$TOLVANE_FAULTS_OPENER_LOG"'


def environment_unchanged(case_dir):
    """The started program saw exactly the environment tolvane was given (less the variable
    that the case itself adds for the program to find its way)."""
    try:
        with open(os.path.join(case_dir, "environ"), "rb") as f:
            got = set(f.read().split(b"\0")) - {b""}
        with open(os.path.join(case_dir, "environ.given"), "rb") as f:
            given = set(f.read().split(b"\0")) - {b""}
    except FileNotFoundError as e:
        return ["no environment recorded: %s" % e]
    if got == given:
        return []
    return ["environment changed: lost %r, gained %r" % (sorted(given - got)[:5],
                                                         sorted(got - given)[:5])]


def make_file(name):
    def setup(ctx, case_dir):
        with open(os.path.join(case_dir, name), "w") as f:
            f.write("notes\n")
    return setup


def make_dir(name):
    def setup(ctx, case_dir):
        os.makedirs(os.path.join(case_dir, name))
    return setup


def make_script(name, body):
    def setup(ctx, case_dir):
        path = os.path.join(case_dir, name)
        with open(path, "w") as f:
            f.write(body)
        os.chmod(path, 0o755)
    return setup


def shell_failure(ctx, status, got):
    """The launcher's forms of a shell failure: a "ShellExecute error no. E" line and status E,
    an "OS Error No. L" line and status L, or nothing and status 1."""
    if status == 1 and got == []:
        return []
    if len(got) == 1:
        for prefix in ("ShellExecute error no. ", "OS Error No. "):
            if got[0].startswith(prefix):
                code = got[0][len(prefix):].split(":", 1)[0]
                if code.isdigit() and int(code) != 0 and ctx.exit_status(int(code)) == status:
                    return []
    return ["not a shell failure: status %d, output %r" % (status, got)]


HUGE_POSIX = "x" * 100000   # well beyond PATH_MAX, within one environment string's limit
HUGE_WINDOWS = "x" * 32000  # near the 32,767 characters of a Windows environment value
FLOAT_INVALID = lines("EInvalidFloatOperation: Invalid floating point operation")


def hwnd_invalid(shown):
    return lines("Invalid value for the -hwnd option!",
                 "\"%s\" is not a valid integer value!" % shown)


CASES = [
    # --- Output that fails. Every write is checked. A message that cannot be written (an error,
    # the -t warning, the usage after a parse error) changes nothing: the launch happens and the
    # status is the run's. Only the information asked for (help, version, licence, build
    # report), unwritten, makes the status 1; the top-level report then goes nowhere either.
    Case("banner, standard output closed", ["-V"], 1, stdout="closed"),
    Case("licence, standard output closed", ["--license"], 1, stdout="closed"),
    Case("build report, standard output closed", ["--dev-info"], 1, stdout="closed"),
    Case("parse error (2), standard output closed", ["-x"], 2, stdout="closed"),
    Case("invalid value (1), standard output closed", ["{probe}", "-s", "bad"], 1,
         stdout="closed"),
    Case("shell error (2), standard output closed", ["{missing}"], 2, stdout="closed"),
    Case("-t warning, standard output closed: the launch stands", ["{probe}", "-t", "5s"], 0,
         stdout="closed", probe="began"),
    Case("launch, standard output closed: nothing to write", ["{probe}", "-w"], 0,
         stdout="closed", probe="ended"),
    Case("banner on a full device", ["--help"], 1, stdout="full"),
    Case("parse error (2) on a full device", ["-x"], 2, stdout="full"),
    Case("shell error (2) on a full device", ["{missing}"], 2, stdout="full"),
    Case("-t warning on a full device: the launch stands", ["{probe}", "-t", "5s"], 0,
         stdout="full", probe="began"),
    Case("launch on a full device: nothing to write", ["{probe}", "-w"], 0, stdout="full",
         probe="ended"),
    Case("pipe without a reader from the start", ["-V"], 1, stdout="pipe-gone"),
    Case("parse error (2), pipe without a reader", ["-x"], 2, stdout="pipe-gone"),
    Case("shell error (2), pipe without a reader", ["{missing}"], 2, stdout="pipe-gone"),
    Case("-t warning, pipe without a reader: the launch stands", ["{probe}", "-t=5s"], 0,
         stdout="pipe-gone", probe="began"),
    Case("pipe closed by the reader after the first line", ["--help"], 1, stdout="pipe-cut"),
    # The pipeline as a user writes it: head leaves after one line while tolvane still writes,
    # unless the whole help reached the pipe first (then 0). Never a death by SIGPIPE.
    Case("tolvane --help | head -n 1", ["--help"], (0, 1), stdout="head"),
    Case("pipe left non-blocking, read late", ["--help"], 0, help_screen,
         stdout="pipe-nonblocking"),
    Case("no console: banner", ["-V"], 1, stdout="no-console"),
    Case("no console: parse error (2)", ["-x"], 2, stdout="no-console"),
    Case("no console: shell error (2)", ["{missing}"], 2, stdout="no-console"),
    Case("no console: -t warning, the launch stands", ["{probe}", "-t", "5s"], 0,
         stdout="no-console", probe="began"),
    Case("no console: launch", ["{probe}", "-w"], 0, stdout="no-console", probe="ended"),
    Case("invalid standard output handle: banner", ["-V"], 1, stdout="invalid-handle",
         systems=("windows",)),
    Case("invalid standard output handle: shell error (2)", ["{missing}"], 2,
         stdout="invalid-handle", systems=("windows",)),
    Case("invalid standard output handle: -t warning, the launch stands",
         ["{probe}", "-t", "5s"], 0, stdout="invalid-handle", probe="began",
         systems=("windows",)),
    Case("closed standard output handle: banner", ["-V"], 1, stdout="closed-handle",
         systems=("windows",)),
    Case("closed standard output handle: parse error (2)", ["-x"], 2, stdout="closed-handle",
         systems=("windows",)),
    Case("closed standard output handle: -t warning, the launch stands",
         ["{probe}", "-t", "5s"], 0, stdout="closed-handle", probe="began",
         systems=("windows",)),

    # --- Launches.
    Case("child that exits at once, waited for", ["{probe}", "-w"], 0, lines(), probe="ended"),
    Case("child that exits at once, not waited for", ["{probe}"], 0, lines(), probe="began"),
    Case("child that never exits, -w -t 300ms", ["-w", "-t", "300ms", "{probe}"], 0, lines(),
         probe="running", sleep_ms=NEVER_MS, min_seconds=0.3),
    Case("child that never exits, -w idle -t 300ms", ["{probe}", "-w", "idle", "-t=300ms"], 0,
         lines(), probe="running", sleep_ms=NEVER_MS),
    Case("zero time-out", ["-w", "-t", "0", "{probe}"], 0, lines(), probe="running",
         sleep_ms=NEVER_MS),
    # A time-out of 2^32 ms or more does not fit the 32-bit waits: it waits without limit
    # (cut to 32 bits, 2^32 would be a wait that returns at once).
    Case("-t 4294967296 waits without limit", ["-w", "-t", "4294967296", "{probe}"], 0, lines(),
         probe="ended", sleep_ms=QUICK_MS),
    Case("-t 4294967295 is no limit", ["{probe}", "-w", "-t=4294967295"], 0, lines(),
         probe="ended", sleep_ms=QUICK_MS),
    # A negative time-out is stored as its two's complement: a huge count, no limit.
    Case("-t=-1s waits without limit", ["{probe}", "-w", "-t=-1s"], 0, lines(), probe="ended",
         sleep_ms=QUICK_MS),
    Case("-t=-2^63 is the lowest that fits", ["{probe}", "-w", "-t=-9223372036854775808"], 0,
         lines(), probe="ended", sleep_ms=QUICK_MS),
    # A replaced text longer than any path names nothing: the expansion stops there.
    Case("huge %NAME% value as FILE", ["%TOLVANE_FAULTS_HUGE%"], 36,
         lines("OS Error No. 36: File name too long"), systems=("posix",),
         env={"TOLVANE_FAULTS_HUGE": HUGE_POSIX}),
    Case("2,000 references to a 100 kB value", ["%TOLVANE_FAULTS_HUGE%" * 2000], 36,
         lines("OS Error No. 36: File name too long"), systems=("posix",),
         env={"TOLVANE_FAULTS_HUGE": HUGE_POSIX}, max_rss_mb=200),
    # What exists under its own name is that item, "%" and all.
    Case("a file named %SHELL% is that file", ["%SHELL%"], 0, lines(), systems=("posix",),
         setup=make_file("%SHELL%"), opener={"expect": ["%SHELL%"]}, env={"SHELL": "/bin/sh"}),
    Case("huge %NAME% value as FILE (Windows)", ["%TOLVANE_FAULTS_HUGE%"], None,
         systems=("windows",), env={"TOLVANE_FAULTS_HUGE": HUGE_WINDOWS}, check=shell_failure),
    Case("huge %NAME% value as the directory", ["{probe}", "-d", "%TOLVANE_FAULTS_HUGE%"], 36,
         lines("OS Error No. 36: File name too long"), systems=("posix",),
         env={"TOLVANE_FAULTS_HUGE": HUGE_POSIX}),
    Case("long %NAME% value that leads to the probe", ["%TOLVANE_FAULTS_LONG%{probe}", "-w"], 0,
         lines(), systems=("posix",), probe="ended",
         env={"TOLVANE_FAULTS_LONG": "/" * 3000}),
    # An item whose name begins with "-": as an argument it is an option, after "--" it is
    # skipped; with its folder it is FILE, and a started program or handler is given it as a
    # path that cannot read as an option.
    Case("name beginning with - is an option", ["-probe"], 2,
         short_usage("probe - Unregistered option  (Position: 1)")),
    Case("name beginning with - after --", ["-w", "--", "-probe"], 1,
         lines("File name/URL not specified!")),
    Case("program named -probe, as ./-probe", ["./-probe", "-w"], 0, lines(), probe="ended",
         systems=("posix",), setup=copy_probe_as("-probe")),
    Case("program named -probe, with its folder", [".\\-probe.exe", "-w"], 0, lines(),
         probe="ended", systems=("windows",), setup=copy_probe_as("-probe")),
    Case("document named -notes.txt goes to the opener", ["./-notes.txt"], 0, lines(),
         systems=("posix",), setup=make_file("-notes.txt"), opener={"expect": ["./-notes.txt"]}),
    Case("directory as FILE goes to the opener", ["{dir}"], 0, lines(), systems=("posix",),
         opener={"expect": ["{dir}"]}),
    Case("directory named -folder goes to the opener", ["./-folder"], 0, lines(),
         systems=("posix",), setup=make_dir("-folder"), opener={"expect": ["./-folder"]}),
    # The system's argument list holds FILE unquoted already: a quote in it is part of the name.
    Case("FILE \"quoted\" is the program whose name holds the quotes", ["\"quoted\"", "-w"], 0,
         lines(), probe="ended", systems=("posix",), setup=copy_probe_as("\"quoted\"")),
    Case("FILE \"plain\" is not the program plain", ["\"plain\""], 2,
         lines("ShellExecute error no. 2: File not found"), systems=("posix",),
         setup=plant_probe("plain")),
    # --- What runs is what was named (POSIX).
    # An address is never looked for on disk: a folder "https:" (a cloned repository, an
    # unpacked archive) must not turn it into a program.
    Case("an address beside a planted https: folder goes to the opener",
         ["https://example.org/docs"], 0, lines(), systems=("posix",),
         setup=plant_probe("https:/example.org/docs"),
         opener={"expect": ["https://example.org/docs"]}),
    Case("an address keeps its %NAME% text", ["https://x.example/?q=%TOLVANE_FAULTS_SECRET%"], 0,
         lines(), systems=("posix",), env={"TOLVANE_FAULTS_SECRET": "secret"},
         opener={"expect": ["https://x.example/?q=%TOLVANE_FAULTS_SECRET%"]}),
    Case("--home beside a planted https: folder goes to the opener", ["--home"], 0, lines(),
         systems=("posix",), setup=plant_probe("https:/tolvane.github.io"),
         opener={"expect": ["https://tolvane.github.io"]}),
    Case("--source beside a planted https: folder goes to the opener", ["--source"], 0, lines(),
         systems=("posix",), setup=plant_probe("https:/github.com/tolvane/tolvane"),
         opener={"expect": ["https://github.com/tolvane/tolvane"]}),
    Case("a 100 kB address goes to the opener as written",
         ["http://example.invalid/" + HUGE_POSIX], 0, lines(), systems=("posix",),
         opener={"expect": ["http://example.invalid/" + HUGE_POSIX]}),
    # A bare name is the document the user sees in the working folder, not a program on PATH;
    # only open (and runas) look on PATH, and then before a program of the folder.
    Case("open: a document named sleep", ["sleep"], 0, lines(), systems=("posix",),
         setup=make_file("sleep"), opener={"expect": ["sleep"]}),
    Case("-d: a document named sleep in that folder", ["sleep", "-d", "{dir}"], 0, lines(),
         systems=("posix",), setup=make_file("a folder/sleep"),
         opener={"expect": ["sleep"]}),
    Case("-o edit: a document named sleep", ["sleep", "-o", "edit"], 0, lines(),
         systems=("posix",), setup=make_file("sleep"), env={"EDITOR": "fake-editor"},
         handlers={"fake-editor": RECORD_ARGS}, opener={"expect": ["sleep"]}),
    Case("-o print: a document named sleep", ["sleep", "-o", "print"], 0, lines(),
         systems=("posix",), setup=make_file("sleep"), handlers={"lp": RECORD_ARGS},
         opener={"expect": ["sleep"]}),
    Case("-o edit never searches PATH", ["sleep", "-o", "edit"], 2,
         lines("ShellExecute error no. 2: File not found"), systems=("posix",),
         env={"EDITOR": "fake-editor"}, handlers={"fake-editor": RECORD_ARGS}),
    Case("open: a program on PATH comes before one of the folder", ["ls", "-p=-d /", "-w"],
         0, lines("/"), systems=("posix",), setup=plant_probe("ls")),
    Case("opener that fails", ["{dir}"], 31,
         lines("ShellExecute error no. 31: File association not available"), systems=("posix",),
         opener={"exit": 1}),
    Case("opener that never exits: the launch stands", ["{dir}"], 0, lines(), systems=("posix",),
         opener={"sleep": 3600}),
    # The window in which the opener's failure is awaited is part of the wait: -t is the whole
    # of it, also when it is shorter than the window.
    Case("opener that never exits, -w -t 1s: one second in all", ["{dir}", "-w", "-t", "1s"], 0,
         lines(), systems=("posix",), opener={"sleep": 3600}, min_seconds=1, max_seconds=1.8,
         no_wrapper="memcheck's start-up alone takes most of the bound"),
    Case("opener that never exits, -w -t 300ms: shorter than the window",
         ["{dir}", "-w", "-t=300ms"], 0, lines(), systems=("posix",), opener={"sleep": 3600},
         min_seconds=0.3, max_seconds=0.9,
         no_wrapper="memcheck's start-up alone takes most of the bound"),
    Case("opener that never exits, -w idle -t 300ms", ["{dir}", "-w", "idle", "-t=300ms"], 0,
         lines(), systems=("posix",), opener={"sleep": 3600}, max_seconds=0.9,
         no_wrapper="memcheck's start-up alone takes most of the bound"),
    Case("no opener at all", ["{dir}"], 31,
         lines("ShellExecute error no. 31: File association not available"), systems=("posix",),
         opener="none"),
    # --- A program not waited for holds no pipe of the caller: `out=$(tolvane ...)` returns
    # when tolvane does, not when the program, or what the opener or pkexec start, ends.
    Case("out=$(tolvane probe): the probe holds no pipe", ["{probe}"], 0, lines(),
         systems=("posix",), stdout="pipe", probe="running", sleep_ms=10000, max_seconds=5),
    Case("out=$(tolvane folder): the opener's child holds no pipe", ["{dir}"], 0, lines(),
         systems=("posix",), stdout="pipe", handlers={"xdg-open": "sleep 10 &\nexit 0"},
         max_seconds=5),
    Case("out=$(tolvane probe -o runas): pkexec and the probe hold no pipe",
         ["{probe}", "-o", "runas"], 0, lines(), systems=("posix",), stdout="pipe",
         probe="running", sleep_ms=10000, handlers={"pkexec": 'exec "$@"'}, max_seconds=5),
    # Waited for, the program shares the caller's output: tolvane itself shows it ran.
    Case("out=$(tolvane tolvane -p=-V -w): the output comes through", ["{self}", "-p=-V", "-w"],
         0, banner, systems=("posix",), stdout="pipe"),
    # --- A started program's world is the caller's.
    Case("the environment reaches the program unchanged", ["./dump-environment", "-w"], 0,
         lines(), systems=("posix",),
         setup=make_script("dump-environment", "#!/bin/sh\ncat /proc/$$/environ > environ\n"),
         env={"TOLVANE_FAULTS_ODD": "a b\n%PATH%\t\"q\"=x", "TOLVANE_FAULTS_EMPTY": ""},
         after=environment_unchanged,
         no_wrapper="valgrind puts its own preload into the program's environment"),
    Case("100,000 empty arguments are skipped", ["{probe}", "-w"] + [""] * 100000, 0, lines(),
         systems=("posix",), probe="ended"),
    # SIGCHLD ignored by whoever started tolvane: the system reaps the child by itself, and the
    # wait must still last until the child's end or the time-out.
    Case("SIGCHLD ignored: -w still waits for the end", ["{probe}", "-w"], 0, lines(),
         systems=("posix",), probe="ended", sleep_ms=QUICK_MS, start="sigchld-ignored"),
    Case("SIGCHLD ignored: -w -t 300ms on a child that never exits", ["{probe}", "-w", "-t=300"],
         0, lines(), systems=("posix",), probe="running", sleep_ms=NEVER_MS, min_seconds=0.3,
         start="sigchld-ignored"),
    # ... and a failing handler must still be reported as the failure it is.
    Case("SIGCHLD ignored: an opener that fails", ["{dir}"], 31,
         lines("ShellExecute error no. 31: File association not available"), systems=("posix",),
         opener={"exit": 1}, start="sigchld-ignored"),
    Case("SIGCHLD ignored: lp that fails", ["notes.txt", "-o", "print"], 5,
         lines("OS Error No. 5: Input/output error"), systems=("posix",),
         setup=make_file("notes.txt"), handlers={"lp": "exit 1"}, start="sigchld-ignored"),
    Case("SIGCHLD ignored: pkexec that refuses", ["{probe}", "-o", "runas"], 13,
         lines("OS Error No. 13: Permission denied"), systems=("posix",),
         handlers={"pkexec": "exit 127"}, start="sigchld-ignored"),
    # runas: started once pkexec has become the program, however briefly that runs; refused
    # when pkexec ends before; decided only when the authorisation has been answered.
    Case("pkexec starts a program that exits at once with 126", ["./exits-126", "-o", "runas"],
         0, lines(), systems=("posix",), setup=make_script("exits-126", "#!/bin/sh\nexit 126\n"),
         handlers={"pkexec": 'exec "$@"'}),
    Case("pkexec starts a program that exits at once with 126, SIGCHLD ignored",
         ["./exits-126", "-o", "runas"], 0, lines(), systems=("posix",),
         setup=make_script("exits-126", "#!/bin/sh\nexit 126\n"),
         handlers={"pkexec": 'exec "$@"'}, start="sigchld-ignored"),
    Case("pkexec that refuses after a delay", ["{probe}", "-o", "runas"], 13,
         lines("OS Error No. 13: Permission denied"), systems=("posix",),
         handlers={"pkexec": "sleep 1.5; exit 127"}, min_seconds=1.5),
    Case("pkexec that grants after a delay, -w", ["{probe}", "-o", "runas", "-w"], 0, lines(),
         systems=("posix",), probe="ended", sleep_ms=QUICK_MS,
         handlers={"pkexec": 'sleep 1.5; exec "$@"'}, min_seconds=1.5 + QUICK_MS / 1000),
    Case("pkexec that grants after a delay", ["{probe}", "-o", "runas"], 0, lines(),
         systems=("posix",), probe="running", sleep_ms=NEVER_MS,
         handlers={"pkexec": 'sleep 1.5; exec "$@"'}, min_seconds=1.5),
    # No descriptor beyond the standard three (a program that needs a shared library cannot even
    # load then): the launch still happens. The program started is tolvane itself, which shows
    # on the output it shares with its launcher that it ran. Only for a static tolvane.
    Case("ulimit -n 3", ["{self}", "-p=-V", "-w"], 0, banner, systems=("posix",),
         start="nofile-3", no_wrapper="valgrind needs descriptors of its own"),
    Case("a script whose interpreter is missing", ["./no-interpreter"], 27,
         lines("ShellExecute error no. 27: File association information not complete"),
         systems=("posix",),
         setup=make_script("no-interpreter", "#!/nonexistent/interpreter\necho hello\n"),
         no_wrapper="memcheck cannot go on after a failed execve in a started child"),
    Case("working directory removed", ["{probe}", "-w"], 0, lines(), systems=("posix",),
         probe="ended", start="cwd-gone",
         no_wrapper="the wrapper's own shell reports the missing directory"),
    Case("-w value that is not UTF-8", ["{probe}", "-w", b"\xff\xfe"], 1,
         lines("Invalid value for the -w option: \\xff\\xfe", "Expected: finish OR idle"),
         systems=("posix",)),

    # --- Integer edges of the option values.
    # A value that begins with "-" after a blank is an option of its own; "=" keeps it a value.
    Case("-hwnd -2147483648 with a blank", ["{probe}", "-hwnd", "-2147483648"], 2,
         short_usage("hwnd - Option requires value  (Position: 2)\r\n"
                     "2147483648 - Unregistered option  (Position: 3)")),
    Case("-hwnd=-2147483648", ["{probe}", "-w", "-hwnd=-2147483648"], 0, lines(), probe="ended"),
    Case("-hwnd 0x80000000", ["{probe}", "-w", "-hwnd", "0x80000000"], 0, lines(), probe="ended"),
    Case("-hwnd=-0x80000000", ["{probe}", "-w", "-hwnd=-0x80000000"], 0, lines(), probe="ended"),
    Case("-hwnd 0xFFFFFFFF", ["{probe}", "-w", "-hwnd", "0xFFFFFFFF"], 0, lines(), probe="ended"),
    Case("-hwnd 2147483648", ["{probe}", "-hwnd", "2147483648"], 1, hwnd_invalid("2147483648")),
    Case("-hwnd=-2147483649", ["{probe}", "-hwnd=-2147483649"], 1, hwnd_invalid("-2147483649")),
    Case("-hwnd 0x100000000", ["{probe}", "-hwnd", "0x100000000"], 1, hwnd_invalid("$100000000")),
    Case("-hwnd beyond 64 bits", ["{probe}", "-hwnd", "99999999999999999999999"], 1,
         hwnd_invalid("99999999999999999999999")),
    # A time-out whose milliseconds do not fit a signed 64-bit integer raises.
    Case("-t 9223372036854775808 (2^63)", ["-w", "-t", "9223372036854775808", "{probe}"], 1,
         FLOAT_INVALID),
    Case("-t 18446744073709551616 (2^64)", ["-w", "-t", "18446744073709551616", "{probe}"], 1,
         FLOAT_INVALID),
    Case("-t 2^63 - 1 becomes 2^63 as a double", ["-w", "-t", "9223372036854775807", "{probe}"],
         1, FLOAT_INVALID),
    Case("-t=0x8000000000000000", ["-w", "-t=0x8000000000000000", "{probe}"], 1, FLOAT_INVALID),
    Case("-t=-9223372036854777856 (below -2^63)", ["{probe}", "-w", "-t=-9223372036854777856"],
         1, FLOAT_INVALID),
    Case("-t hexadecimal beyond 64 bits", ["-w", "-t=0x10000000000000000", "{probe}"], 1,
         lines("Invalid value for the -t option: 0x10000000000000000",
               "Cannot convert specified value to time.")),
    Case("-t 1e400 is no number", ["-w", "-t", "1e400", "{probe}"], 1,
         lines("Invalid value for the -t option: 1e400",
               "Cannot convert specified value to time.")),
]


# --- Running one case -----------------------------------------------------------------------------

class Context(tt.Target):
    def __init__(self, args, work):
        super().__init__(args.binary, args.wine, args.wrapper)
        self.probe_host = os.path.abspath(args.probe)
        self.no_console_helper = (os.path.abspath(args.no_console_helper)
                                  if args.no_console_helper else None)
        self.work = work
        self.fake_bin = os.path.join(work, "fake bin")
        self.empty_bin = os.path.join(work, "empty bin")

    def exit_status(self, code):
        """The process status for an ExitCode: all 32 bits on Windows, the low 8 on POSIX (a
        non-zero code with low 8 bits 0 becomes 1)."""
        if self.windows:
            return code
        low = code & 0xFF
        return 1 if code != 0 and low == 0 else low

    def command(self, args, no_console=None):
        """The command line of a run; without a console, on Windows, the helper starts the
        program: `no_console` is the stdout kind ("no-console", "invalid-handle",
        "closed-handle")."""
        if no_console and self.windows:
            helper_options = {"invalid-handle": ["--invalid-stdout"],
                              "closed-handle": ["--closed-stdout"]}.get(no_console, [])
            return super().command(helper_options + [self.target_path(self.binary)] + args,
                                   self.no_console_helper)
        return super().command(args)


FAKE_OPENER = """#!/bin/sh
# Records its arguments, one a line, then sleeps and exits as the case asks.
for a in "$@"; do printf '%s\\n' "$a"; done > "$TOLVANE_FAULTS_OPENER_LOG"
if [ -n "$TOLVANE_FAULTS_OPENER_SLEEP" ]; then sleep "$TOLVANE_FAULTS_OPENER_SLEEP"; fi
exit "${TOLVANE_FAULTS_OPENER_EXIT:-0}"
"""


def make_fake_bin(ctx):
    os.makedirs(ctx.fake_bin)
    os.makedirs(ctx.empty_bin)
    opener = os.path.join(ctx.fake_bin, "xdg-open")
    with open(opener, "w") as f:
        f.write(FAKE_OPENER)
    os.chmod(opener, 0o755)


def is_static(path):
    """True for an ELF program without an interpreter (the dynamic loader)."""
    with open(path, "rb") as f:
        elf = f.read(64)
        if elf[:4] != b"\x7fELF" or elf[4] != 2:
            return False
        phoff = int.from_bytes(elf[32:40], "little")
        phentsize = int.from_bytes(elf[54:56], "little")
        phnum = int.from_bytes(elf[56:58], "little")
        f.seek(phoff)
        headers = f.read(phentsize * phnum)
    PT_INTERP = 3
    return all(int.from_bytes(headers[i:i + 4], "little") != PT_INTERP
               for i in range(0, len(headers), phentsize))


fill = tt.fill
read_log = tt.read_probe_log
wait_log = tt.wait_for_probe


def token_processes(token):
    """Pids of the processes that carry the token in their environment and were started for a
    case (a probe or a fake opener); never anything else, such as a Wine server or service
    that happened to start during the case."""
    found = []
    needle = ("TOLVANE_FAULTS_TOKEN=" + token).encode()
    for entry in os.listdir("/proc"):
        if not entry.isdigit() or int(entry) == os.getpid():
            continue
        try:
            with open("/proc/%s/environ" % entry, "rb") as f:
                if needle not in f.read().split(b"\0"):
                    continue
            with open("/proc/%s/cmdline" % entry, "rb") as f:
                cmdline = f.read()
        except OSError:
            continue
        if (b"probe" in cmdline or b"xdg-open" in cmdline or b"pkexec" in cmdline
                or cmdline.startswith(b"sleep")):
            found.append(int(entry))
    return found


def end_leftovers(token):
    for pid in token_processes(token):
        try:
            os.kill(pid, signal.SIGKILL)
        except OSError:
            pass


def close_stdout():
    os.close(1)


def close_standard_descriptors():
    for fd in (0, 1, 2):
        try:
            os.close(fd)
        except OSError:
            pass


def run_process(ctx, case, command, env, cwd, out_path, err_path):
    """Starts the binary with standard output as the case asks. Returns (status, output bytes
    or None, failures)."""
    failures = []
    output = None
    kind = case.stdout
    popen = dict(stdin=subprocess.DEVNULL, cwd=cwd, env=env)
    steps = []  # run in the child before the program starts
    if case.start == "sigchld-ignored":
        steps.append(lambda: signal.signal(signal.SIGCHLD, signal.SIG_IGN))
    elif case.start == "nofile-3":
        steps.append(lambda: resource.setrlimit(resource.RLIMIT_NOFILE, (3, 3)))
    elif case.start == "cwd-gone":
        gone = os.path.join(cwd, "gone")
        os.makedirs(gone)

        def enter_and_remove():
            os.chdir(gone)
            os.rmdir(gone)
        steps.append(enter_and_remove)
    if kind == "closed":
        steps.append(close_stdout)
    elif kind == "no-console" and not ctx.windows:
        steps.append(close_standard_descriptors)
    if steps:
        popen["preexec_fn"] = lambda: [step() for step in steps]
    with open(err_path, "wb") as err:
        popen["stderr"] = err
        if kind in ("file", "full"):
            with open(out_path if kind == "file" else "/dev/full", "wb") as out:
                proc = subprocess.Popen(command, stdout=out, **popen)
                if case.max_rss_mb and not ctx.wrapper:
                    status, usage = wait_with_usage(proc)
                    if usage.ru_maxrss > case.max_rss_mb * 1024:
                        failures.append("took %d MB of memory, at most %d expected"
                                        % (usage.ru_maxrss // 1024, case.max_rss_mb))
                else:
                    status = wait(proc)
            if kind == "file":
                with open(out_path, "rb") as f:
                    output = f.read()
        elif kind == "pipe":
            popen["stderr"] = subprocess.PIPE
            proc = subprocess.Popen(command, stdout=subprocess.PIPE, **popen)
            try:
                output, err_bytes = proc.communicate(timeout=RUN_TIMEOUT)
            except subprocess.TimeoutExpired:
                proc.kill()
                proc.wait()
                return "hang", None, failures
            err.write(err_bytes)
            status = proc.returncode
        elif kind == "closed":
            proc = subprocess.Popen(command, **popen)
            status = wait(proc)
        elif kind in NO_CONSOLE:
            if ctx.windows:
                proc = subprocess.Popen(command, stdout=err, **popen)
            else:
                popen.pop("stdin")
                popen.pop("stderr")
                proc = subprocess.Popen(command, start_new_session=True, **popen)
            status = wait(proc)
        elif kind == "pipe-gone":
            r, w = os.pipe()
            os.close(r)
            proc = subprocess.Popen(command, stdout=w, **popen)
            os.close(w)
            status = wait(proc)
        elif kind == "pipe-cut":
            # A pipe smaller than the output: once the reader has read one line and left, the
            # program still has output to write, whatever it managed before.
            r, w = os.pipe()
            fcntl.fcntl(w, F_SETPIPE_SZ, 4096)
            proc = subprocess.Popen(command, stdout=w, **popen)
            os.close(w)
            first = b""
            while not first.endswith(b"\n"):
                byte = os.read(r, 1)
                if not byte:
                    break
                first += byte
            os.close(r)
            status = wait(proc)
            output = first
        elif kind == "pipe-nonblocking":
            # Left non-blocking by whoever made it (the flag belongs to the pipe, which the
            # program shares), smaller than the output and not read at first: the writes meet
            # EAGAIN and must go on once the reader takes the output.
            r, w = os.pipe()
            fcntl.fcntl(w, F_SETPIPE_SZ, 4096)
            os.set_blocking(w, False)
            proc = subprocess.Popen(command, stdout=w, **popen)
            os.close(w)
            time.sleep(0.2)
            chunks = []
            while True:
                chunk = os.read(r, 65536)
                if not chunk:
                    break
                chunks.append(chunk)
            os.close(r)
            status = wait(proc)
            output = b"".join(chunks)
        elif kind == "head":
            proc = subprocess.Popen(command, stdout=subprocess.PIPE, **popen)
            head = subprocess.Popen(["head", "-n", "1"], stdin=proc.stdout, stdout=subprocess.PIPE)
            proc.stdout.close()
            try:
                output = head.communicate(timeout=RUN_TIMEOUT)[0]
            except subprocess.TimeoutExpired:
                head.kill()
                output = head.communicate()[0]
            status = wait(proc)
        else:
            raise ValueError(kind)
    return status, output, failures


def wait_with_usage(proc):
    """The status and the resource usage of the ended process (killed after RUN_TIMEOUT)."""
    timer = threading.Timer(RUN_TIMEOUT, proc.kill)
    timer.start()
    try:
        _, status, usage = os.wait4(proc.pid, 0)
    finally:
        timer.cancel()
    proc.returncode = os.waitstatus_to_exitcode(status)
    return proc.returncode, usage


def wait(proc):
    try:
        return proc.wait(timeout=RUN_TIMEOUT)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()
        return "hang"


def run_case(ctx, case, index):
    """Runs one case; returns a list of failure texts (empty when it passed)."""
    case_dir = os.path.join(ctx.work, "case%02d" % index)
    dir_path = os.path.join(case_dir, "a folder")  # a blank in it, on purpose
    os.makedirs(dir_path)
    log = os.path.join(case_dir, "probe.log")
    opener_log = os.path.join(case_dir, "opener.log")
    values = {
        "probe": ctx.target_path(ctx.probe_host),
        "dir": ctx.target_path(dir_path),
        "missing": ctx.target_path(os.path.join(case_dir, "no such file.txt")),
        "self": ctx.target_path(ctx.binary),
    }
    if case.setup:
        case.setup(ctx, case_dir)
    args = [a if isinstance(a, bytes) else fill(a, values) for a in case.args]
    command = ctx.command(args, no_console=case.stdout if case.stdout in NO_CONSOLE else None)

    token = uuid.uuid4().hex
    env = dict(os.environ)
    for key in ("TOLVANE_PROBE_SLEEP_MS", "TOLVANE_PROBE_EXIT"):
        env.pop(key, None)
    env.update({k: fill(v, values) for k, v in case.env.items()})
    env["TOLVANE_FAULTS_TOKEN"] = token
    env["TOLVANE_PROBE_LOG"] = ctx.target_path(log)
    env["TOLVANE_PROBE_SLEEP_MS"] = str(case.sleep_ms)
    # A sanitizer's report must not pass for an expected status of 1 where standard error is
    # gone (no console); 99 is no status of the program's own.
    for key in ("ASAN_OPTIONS", "UBSAN_OPTIONS"):
        env[key] = (env[key] + ":" if env.get(key) else "") + "exitcode=99"
    if case.handlers:
        handler_bin = os.path.join(case_dir, "handler bin")
        os.makedirs(handler_bin)
        for name, body in case.handlers.items():
            path = os.path.join(handler_bin, name)
            with open(path, "w") as f:
                f.write("#!/bin/sh\n" + body + "\n")
            os.chmod(path, 0o755)
        env["PATH"] = handler_bin + os.pathsep + env.get("PATH", "")
    if case.opener == "none":
        env["PATH"] = ctx.empty_bin
    elif case.opener is not None:
        env["PATH"] = ctx.fake_bin + os.pathsep + env.get("PATH", "")
        env["TOLVANE_FAULTS_OPENER_LOG"] = opener_log
        env["TOLVANE_FAULTS_OPENER_EXIT"] = str(case.opener.get("exit", 0))
        if "sleep" in case.opener:
            env["TOLVANE_FAULTS_OPENER_SLEEP"] = str(case.opener["sleep"])

    if case.after:
        with open(os.path.join(case_dir, "environ.given"), "wb") as f:
            f.write(b"".join(os.fsencode(k) + b"=" + os.fsencode(v) + b"\0"
                             for k, v in env.items()))
    out_path = os.path.join(case_dir, "stdout")
    err_path = os.path.join(case_dir, "stderr")
    failures = []
    try:
        started = time.monotonic()
        status, output, failures = run_process(ctx, case, command, env, case_dir, out_path,
                                               err_path)
        took = time.monotonic() - started
        at_return = read_log(log)
        if status == "hang":
            return ["did not end within %d s" % RUN_TIMEOUT]
        if status < 0:
            return ["killed by signal %d" % -status]

        got = None
        if output is not None:
            try:
                text = output.decode("utf-8")
            except UnicodeDecodeError:
                # Bytes that are not UTF-8 are echoed as they were given; the expected
                # lines write each of them as the escape U+DC80..U+DCFF.
                text = output.decode("utf-8", errors="surrogateescape")
                expected = case.out if isinstance(case.out, list) else []
                if not any("\udc80" <= ch <= "\udcff" for line in expected for ch in line):
                    failures.append("standard output is not UTF-8")
            got = text.split(ctx.eol) if case.stdout != "head" else text.splitlines()
            if got and got[-1] == "":
                got.pop()

        if case.check:
            failures += case.check(ctx, status, got)
        else:
            accepted = case.exit if isinstance(case.exit, tuple) else (case.exit,)
            if status not in accepted:
                failures.append("exit status %d, expected %s"
                                % (status, " or ".join(map(str, accepted))))
            failures += check_output(ctx, case, got)

        if case.min_seconds and took < case.min_seconds:
            failures.append("returned after %.2f s, before its time-out of %.2f s"
                            % (took, case.min_seconds))
        if case.max_seconds and took > case.max_seconds:
            failures.append("the output ended after %.2f s, expected within %.2f s"
                            % (took, case.max_seconds))
        if case.after:
            failures += case.after(case_dir)
        if not ctx.windows and case.stdout not in NO_CONSOLE:
            with open(err_path, "rb") as f:
                err_text = f.read()
            if err_text:
                failures.append("standard error is not empty: %r" % err_text[:300])
        failures += check_probe(ctx, case, at_return, log)
        if isinstance(case.opener, dict) and "expect" in case.opener:
            failures += check_opener(case, opener_log, values)
    finally:
        end_leftovers(token)
    return failures


def check_output(ctx, case, got):
    if case.stdout == "pipe-cut":
        first = banner(ctx)[0]
        return [] if got == [first] else ["the reader got %r, expected %r" % (got, [first])]
    if case.stdout == "head":
        first = banner(ctx)[0]
        return [] if got == [first] else ["head printed %r, expected %r" % (got, [first])]
    if case.out is None or got is None:
        return []
    expected = case.out(ctx) if callable(case.out) else case.out
    if got == expected:
        return []
    return ["standard output:\n  got      %r\n  expected %r" % (got[:12], expected[:12])]


def check_probe(ctx, case, at_return, log):
    failures = []
    if case.probe is None:
        # Whatever the case did, the probe it did not mean to start must not appear later.
        if at_return is not None or (any(a == "{probe}" for a in case.args)
                                     and wait_log(log, "begin", 0.3) is not None):
            failures.append("the probe was started although no launch was expected")
        return failures
    if case.probe == "ended" and not (at_return and at_return["end"]):
        failures.append("tolvane returned before the probe ended")
    if case.probe == "running" and at_return is not None and at_return["end"]:
        failures.append("tolvane waited for the end of a probe that never ends")
    record = wait_log(log, "begin")
    if record is None or not record["begin"]:
        return failures + ["the probe did not run"]
    if record["fds"]:
        failures.append("the probe inherited descriptors %s" % ", ".join(record["fds"]))
    return failures


def check_opener(case, opener_log, values):
    expected = [fill(a, values) for a in case.opener["expect"]]
    deadline = time.monotonic() + 10
    while not os.path.exists(opener_log) and time.monotonic() < deadline:
        time.sleep(0.02)
    try:
        with open(opener_log, encoding="utf-8") as f:
            got = f.read().splitlines()
    except FileNotFoundError:
        return ["the opener was not started"]
    return [] if got == expected else ["the opener got %r, expected %r" % (got, expected)]


# --- The launch loop ------------------------------------------------------------------------------

def launch_loop(ctx, count):
    """Runs `count` launches of the probe from this process, made the reaper of orphans: the
    first half waits for the probe (tolvane must have reaped it when it returns, so no child at
    all may be left to this process), the second half does not (orphaned probes come to this
    process and are reaped here). Each run gets an extra inheritable descriptor that it must not
    hand on. At the end no child, zombie or descriptor of this process is left over, and every
    probe ran and inherited nothing."""
    libc = ctypes.CDLL(None, use_errno=True)
    if libc.prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) != 0:
        return ["prctl(PR_SET_CHILD_SUBREAPER): %s" % os.strerror(ctypes.get_errno())]
    before = sorted(os.listdir("/proc/self/fd"))
    extra = os.open(os.devnull, os.O_RDONLY)
    os.set_inheritable(extra, True)
    log = os.path.join(ctx.work, "loop.log")
    env = dict(os.environ)
    env["TOLVANE_PROBE_LOG"] = log
    env["TOLVANE_PROBE_SLEEP_MS"] = "0"
    env.pop("TOLVANE_PROBE_EXIT", None)
    failures = []
    err_path = os.path.join(ctx.work, "loop.stderr")
    with open(os.devnull, "wb") as out, open(err_path, "wb") as err:
        for i in range(count):
            waited = i < count // 2
            command = ctx.command([ctx.probe_host] + (["-w"] if waited else []))
            proc = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=out, stderr=err,
                                    env=env, pass_fds=(extra,))
            status = wait(proc)
            if status != 0:
                failures.append("launch %d: exit status %s" % (i + 1, status))
                break
            if waited:
                try:
                    pid, _ = os.waitpid(-1, os.WNOHANG)
                except ChildProcessError:
                    continue
                failures.append("launch %d with -w left %s" % (
                    i + 1, "a zombie (pid %d)" % pid if pid else "a child that still runs"))
                break
    # The orphans of the launches without a wait end at once: reap them all.
    deadline = time.monotonic() + 30
    while time.monotonic() < deadline:
        try:
            pid, _ = os.waitpid(-1, os.WNOHANG)
        except ChildProcessError:
            break
        if pid == 0:
            time.sleep(0.01)
    else:
        failures.append("children still running 30 s after the last launch")
    os.close(extra)
    after = sorted(os.listdir("/proc/self/fd"))
    if after != before:
        failures.append("descriptors before %s, after %s" % (before, after))
    record = read_log(log) or {"begin": 0, "end": 0, "fds": []}
    if record["begin"] != count or record["end"] != count:
        failures.append("%d probes began and %d ended, expected %d" % (record["begin"],
                                                                         record["end"], count))
    if record["fds"]:
        failures.append("probes inherited descriptors: %s" % sorted(set(record["fds"])))
    with open(err_path, "rb") as f:
        err_text = f.read()
    if err_text:
        failures.append("standard error is not empty: %r" % err_text[:300])
    return failures


def run_launch_loop(args, count):
    """The loop in a child Python process, so that being the reaper stays out of this one."""
    command = [sys.executable, os.path.abspath(__file__), args.binary, "--probe", args.probe,
               "--loop-child", str(count)]
    if args.wrapper:
        command.append("--wrapper=" + args.wrapper)
    result = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                            timeout=RUN_TIMEOUT * 10)
    text = result.stdout.decode("utf-8", errors="replace").strip()
    return [] if result.returncode == 0 else [text or "exit status %d" % result.returncode]


# --- Main -----------------------------------------------------------------------------------------

def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("binary")
    parser.add_argument("--probe", required=True)
    tt.add_target_options(parser)
    parser.add_argument("--no-console-helper", help="Windows program that starts another one "
                        "without a console")
    parser.add_argument("--launches", type=int, default=1000,
                        help="launches in the loop (POSIX, native only; 0 skips it)")
    parser.add_argument("--loop-child", type=int, help=argparse.SUPPRESS)
    parser.add_argument("-k", dest="only", help="run only the cases whose name contains this")
    args = parser.parse_args()
    if args.wine and not args.no_console_helper:
        parser.error("--emulator needs --no-console-helper")

    work = tempfile.mkdtemp(prefix="tolvane-faults-")
    try:
        ctx = Context(args, work)
        if args.loop_child is not None:
            failures = launch_loop(ctx, args.loop_child)
            print("\n".join(failures))
            return 1 if failures else 0
        make_fake_bin(ctx)
        loop = tt.CaseLoop(args.only)
        for index, case in enumerate(CASES):
            if ctx.system not in case.systems or not loop.wanted(case.name):
                continue
            if ctx.wrapper and case.no_wrapper:
                loop.skip(case.name, case.no_wrapper)
                continue
            if case.start == "nofile-3" and not is_static(ctx.binary):
                loop.skip(case.name, "a dynamically linked tolvane cannot load its libraries")
                continue
            shown = " ".join(a if isinstance(a, str) else repr(a) for a in case.args)
            if len(shown) > 100:
                shown = shown[:100] + "..."
            loop.run(case.name, lambda: run_case(ctx, case, index), shown or "no argument",
                     case.xfail)
        loop_name = "%d launches leave no descriptor, child or zombie" % args.launches
        if (args.launches > 0 and not ctx.windows and sys.platform.startswith("linux")
                and loop.wanted(loop_name)):
            loop.run(loop_name, lambda: run_launch_loop(args, args.launches))
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return loop.finish()


if __name__ == "__main__":
    sys.exit(main())

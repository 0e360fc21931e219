"""What the drivers of the real programs share (the end-to-end, fault and code-page tables).

- Target: how a program of the build is run and how it sees a host path. A Windows program
  runs under Wine on a POSIX host and directly on Windows (run_target_command); a wrapper such
  as valgrind can go in front of every run.
- fill: the "{name}" fields of a case's arguments and texts.
- read_probe_log, wait_for_probe: what the probe program logged.
- The committed screens (expected/ beside the end-to-end driver): one file per screen for every
  system, or one for each system where they differ (the full help), its system's line filled in,
  and an update mode that writes them from the real output.
- CaseLoop: a case's name, its run, its report, and the exit status of the whole table.

A driver imports it as `import tolvane_test as tt`: ctest puts tests/support on PYTHONPATH for
every test (tests/CMakeLists.txt), and a driver run by hand needs the same,
`PYTHONPATH=tests/support python3 tests/e2e/run_e2e.py ...`.
"""

import os
import platform
import re
import shlex
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
WINE_RUN = os.path.join(ROOT, "cmake", "wine-run.sh")
EXPECTED = os.path.join(ROOT, "tests", "e2e", "expected")


# --- Running a program of the build -------------------------------------------------------------

def run_target_command(program, windows=False, wine=None):
    """The command that runs `program`: a Windows program on a POSIX host under Wine (the wrapper
    `wine`, cmake/wine-run.sh when None), anything else directly."""
    if windows and os.name != "nt":
        return [wine or WINE_RUN, program]
    return [program]


def system_name(windows):
    """The system as the banner names it."""
    if windows:
        return "Win"
    return {"Darwin": "macOS"}.get(platform.system(), "Linux")


class Target:
    """The program under test. `wine` names the wrapper that runs a Windows program on a POSIX
    host (given, the program is a Windows one); on Windows the program is one anyway. `wrapper`
    is a command put in front of every run (one text, split like a shell)."""

    def __init__(self, binary, wine=None, wrapper=None):
        self.binary = os.path.abspath(binary)
        self.wine = wine
        self.windows = wine is not None or sys.platform == "win32"
        self.system = "windows" if self.windows else "posix"
        self.os_short = system_name(self.windows)
        self.eol = "\r\n" if self.windows else "\n"
        self.exe_suffix = ".exe" if self.windows else ""
        self.wrapper = shlex.split(wrapper) if wrapper else []

    def command(self, args, program=None):
        """The command line that runs `program` (the binary when None) with `args`."""
        return (self.wrapper + run_target_command(program or self.binary, self.windows, self.wine)
                + list(args))

    def target_path(self, host_path):
        """A host path as the program under test sees it (Wine shows the host's root as Z:)."""
        if not self.windows or os.name == "nt":
            return host_path
        return "Z:" + host_path.replace("/", "\\")


def add_target_options(parser):
    """The options every driver of the real program takes beside BINARY."""
    parser.add_argument("--wine", "--emulator", dest="wine",
                        help="wrapper that runs a Windows program on a POSIX host (Wine)")
    parser.add_argument("--wrapper", help="command put in front of every run of the binary, "
                        "such as valgrind with its options (one text, split like a shell)")


def fill(text, values):
    """`text` with each "{name}" replaced by values[name]. Text of bytes gets the values as bytes
    (str values encoded as the file system does)."""
    for key, value in values.items():
        if isinstance(text, bytes):
            text = text.replace(b"{" + key.encode() + b"}",
                                value if isinstance(value, bytes) else os.fsencode(value))
        else:
            text = text.replace("{" + key + "}", value)
    return text


# --- The probe's log ----------------------------------------------------------------------------

def read_probe_log(path):
    """What the probes that share the log at `path` wrote, or None when there is no log:
    {"begin": probes that began, "end": probes that ended, "cwd": the last working directory,
    "args": the arguments logged, "fds": the descriptors above 2 inherited (POSIX)}."""
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            content = f.read().splitlines()
    except FileNotFoundError:
        return None
    record = {"begin": 0, "end": 0, "cwd": None, "args": [], "fds": []}
    for line in content:
        if line == "begin":
            record["begin"] += 1
        elif line == "end":
            record["end"] += 1
        elif line.startswith("cwd="):
            record["cwd"] = line[4:]
        elif line.startswith("arg="):
            record["args"].append(line[4:])
        elif line.startswith("fd="):
            record["fds"].append(line[3:])
    return record


def wait_for_probe(path, key, seconds=30):
    """The log once a probe has reached `key` ("begin" or "end"), or as it is after `seconds`."""
    deadline = time.monotonic() + seconds
    while True:
        record = read_probe_log(path)
        if (record is not None and record[key]) or time.monotonic() > deadline:
            return record
        time.sleep(0.02)


# --- The committed screens ----------------------------------------------------------------------

# Each screen is expected/<name>.txt: UTF-8, "\n" line breaks, "{program}" where the program
# writes its own name and "{system}" for the system in the banner. Where a system shows a screen
# of its own, expected/<name>.<system>.txt (system "posix" or "windows") takes its place there:
# the full help describes each system's shell. A screen is what a redirected standard output
# shows:
#   banner   the banner (-V)
#   help     the full help
#   usage    the usage and the hint that follow a parse error list
# A change of a help text changes these files in the same commit: run the end-to-end table in
# update mode (run_e2e.py --update, or TOLVANE_UPDATE_EXPECTED=1) on each system and review the
# change.
UPDATE_ENV = "TOLVANE_UPDATE_EXPECTED"


def update_mode():
    return os.environ.get(UPDATE_ENV) == "1"


def screen_path(name, os_short):
    """The file of the screen on the system the banner calls `os_short`: its own, else the
    common one."""
    own = os.path.join(EXPECTED, "%s.%s.txt" % (name, "windows" if os_short == "Win" else "posix"))
    return own if os.path.exists(own) else os.path.join(EXPECTED, name + ".txt")


def screen_text(name, program, os_short, eol):
    """The screen as the program called `program` writes it on the system `os_short`."""
    path = screen_path(name, os_short)
    with open(path, "rb") as f:
        template = f.read().decode("utf-8")
    if "\r" in template or not template.endswith("\n"):
        raise ValueError("%s: not in \"\\n\" line breaks, or without a last one" % path)
    filled = template.replace("{program}", program).replace("{system}", os_short)
    return filled.replace("\n", eol)


def screen_lines(name, program, os_short, eol):
    """The screen as a list of lines without line breaks."""
    return screen_text(name, program, os_short, eol)[:-len(eol)].split(eol)


def update_screen(name, program, os_short, eol, actual):
    """Writes the screen from `actual`, the program's real output of it: the program's name and
    the banner's system become their fields again. Fails (ValueError) where the file written
    would not give back `actual` on this system, such as a stray line break."""
    template = actual.replace(eol, "\n")
    template = re.sub(r"(?<![\w.])%s(?![\w.])" % re.escape(program), "{program}", template)
    template = template.replace("[%s " % os_short, "[{system} ", 1)
    path = screen_path(name, os_short)
    with open(path, "rb") as f:
        old = f.read()
    new = template.encode("utf-8")
    if new != old:
        with open(path, "wb") as f:
            f.write(new)
    if screen_text(name, program, os_short, eol) != actual:
        with open(path, "wb") as f:
            f.write(old)
        raise ValueError("%s: the output does not make a screen that reads back as itself"
                         % path)
    return new != old


# --- The case loop ------------------------------------------------------------------------------

class CaseLoop:
    """Runs a table's cases one at a time, reports each on a line and counts them:

        loop = CaseLoop(args.only)
        for case in CASES:
            if loop.wanted(case.name):
                loop.run(case.name, lambda: run_case(case))
        return loop.finish()
    """

    def __init__(self, only=None):
        self.only = only  # run only the cases whose name holds this
        self.ran = 0
        self.failed = 0

    def wanted(self, name):
        return not self.only or self.only in name

    def run(self, name, run, detail=None, xfail=None):
        """Runs one case: `run()` returns its failure texts (none when it passed). `detail`
        (the arguments, say) follows the name where the case failed; `xfail`, the diagnosis of
        a known fault, turns a failure into an expected one and a pass into a failure."""
        self.ran += 1
        started = time.monotonic()
        failures = run()
        took = time.monotonic() - started
        label = "%s (%s)" % (name, detail) if detail is not None else name
        if xfail:
            if failures:
                print("xfail %s: %s" % (label, xfail))
                return
            failures = ["passed although marked as a known fault: " + xfail]
        if failures:
            self.failed += 1
            print("FAIL  %s" % label)
            for failure in failures:
                print("  " + failure.replace("\n", "\n  "))
        else:
            print("ok    %s (%.1f s)" % (name, took))
        sys.stdout.flush()

    def skip(self, name, reason):
        print("skip  %s: %s" % (name, reason))

    def finish(self):
        """Prints the total; returns the exit status: 1 when a case failed or none ran."""
        print("%d of %d cases failed" % (self.failed, self.ran) if self.failed
              else "all %d cases passed" % self.ran)
        return 1 if self.failed or self.ran == 0 else 0

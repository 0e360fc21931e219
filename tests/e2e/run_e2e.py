#!/usr/bin/env python3
"""End-to-end tests of the tolvane binary: real command lines, exact output and exit status.

    run_e2e.py BINARY --probe PROBE --license LICENSE [--wine WRAPPER] [--wrapper CMD]
               [-k NAME] [--update]

BINARY is the native program: on Windows the .exe itself; elsewhere, with --wine, the Windows
.exe run through WRAPPER (Wine), or without it the POSIX program. The
probe is the small program the launches start (it logs its arguments and working directory to
$TOLVANE_PROBE_LOG, sleeps $TOLVANE_PROBE_SLEEP_MS and exits with $TOLVANE_PROBE_EXIT).

Every case is one row of CASES: the arguments, the expected exit status, the expected standard
output (exact, byte for byte) and, for real launches, what the probe must have logged. Standard
output goes to a file, not a pipe, so that a probe left running does not hold the run open.

The fixed screens (help, banner, usage) are the committed files of expected/. With --update (or
TOLVANE_UPDATE_EXPECTED=1) a screen that differs is written from the real output instead of
failing the case; every other check still counts.
"""

import argparse
import difflib
import os
import re
import shutil
import subprocess
import sys
import tempfile

import tolvane_test as tt

# --- One case -------------------------------------------------------------------------------------


class Case:
    def __init__(self, name, args, exit, out=None, systems=("posix", "windows"),
                 env=None, probe=None, stdout_to=None, exe_name=None, raw=None):
        self.name = name
        # list; "{probe}", "{dir}", "{missing}" and "{here}" (the run's own working folder)
        # are filled in
        self.args = args
        # Windows: the command line after the program path, exactly as written (filled in like
        # args), instead of args; a starter hands it over, since Wine would quote args itself
        self.raw = raw
        self.exit = exit          # expected exit status
        # callable(ctx) -> expected lines; a Screen; "dev-info" for the build report
        # (DEV_INFO_RE); None when the output is not looked at
        self.out = out
        self.systems = systems
        self.env = env or {}
        self.probe = probe        # ProbeCheck or None
        self.stdout_to = stdout_to  # e.g. "/dev/full" instead of a captured file
        self.exe_name = exe_name  # run a copy of the program under this file name


class ProbeCheck:
    """What the probe must have logged. `ended` is the state when tolvane has returned: True (it
    waited for the end), False (it returned while the probe was still sleeping), None (either)."""

    def __init__(self, args=None, cwd=None, ended=None, sleep_ms=0, exit=0):
        self.args, self.cwd, self.ended = args, cwd, ended
        self.sleep_ms, self.exit = sleep_ms, exit


def lines(*items):
    return lambda ctx: list(items)


class Screen:
    """A committed screen (tests/support/tolvane_test.py) as the whole output, after the lines
    of `message` (an error list, lines parted by "\r\n") where there is one."""

    def __init__(self, name, message=""):
        self.name = name
        self.message_lines = message.split("\r\n") if message else []


help_screen = Screen("help")
banner = Screen("banner")


def short_usage(message):
    return Screen("usage", message)


def license_screen(ctx):
    with open(ctx.license_path, encoding="utf-8") as f:
        return f.read().splitlines()


AMBIGUOUS_QUOTING = ("Ambiguous quoting: the argument ends at a quote after an odd number of "
                     "backslashes (to end it there, double the backslashes or leave out a "
                     "trailing one)")

LONG_SLEEP_MS = 4000  # longer than any time-out a case waits for

CASES = [
    # The help screen: no argument at all, its options, and the hidden "?".
    Case("no argument", [], 0, help_screen),
    Case("-h", ["-h"], 0, help_screen),
    Case("--help", ["--help"], 0, help_screen),
    Case("-?", ["-?"], 0, help_screen),
    # Windows: a command line of two quotes holds no argument. POSIX: argv holds one, so the
    # script that runs `tolvane "$f"` with an empty $f hears of it.
    Case("only an empty argument on Windows", [""], 0, help_screen, systems=("windows",)),
    Case("only an empty argument on POSIX", [""], 1, lines("File name/URL not specified!"),
         systems=("posix",)),
    Case("empty arguments around an option", ["", "-o", "edit", ""], 1,
         lines("File name/URL not specified!"), systems=("posix",)),
    # A tab or a lone quote is a name on POSIX: there is no such file.
    Case("only a tab", ["\t"], 2, lines("ShellExecute error no. 2: File not found"),
         systems=("posix",)),
    Case("only a quote", ['"'], 2, lines("ShellExecute error no. 2: File not found"),
         systems=("posix",)),
    Case("/? on Windows", ["/?"], 0, help_screen, systems=("windows",)),
    # On POSIX "/" begins every absolute path: "/?" is a FILE, and there is no such file.
    Case("/? on POSIX", ["/?"], 2, lines("ShellExecute error no. 2: File not found"),
         systems=("posix",)),

    # Information options.
    Case("-V", ["-V"], 0, banner),
    Case("--version --license shows only the banner", ["--version", "--license"], 0, banner),
    Case("--license", ["--license"], 0, license_screen),
    Case("--dev-info", ["--dev-info"], 0, "dev-info"),
    Case("--dev-info with an unregistered option and a bad value",
         ["-x", "--dev-info", "-s", "bad"], 0, "dev-info"),
    # Where an option lacks its value, --dev-info may be a value taken from elsewhere: a parse
    # error, and nothing is launched.
    Case("--dev-info where -p lacks its value", ["{probe}", "-p", "--dev-info", "-w"], 2,
         short_usage("p - Option requires value  (Position: 2)")),
    Case("--dev-info where -o lacks its value", ["{probe}", "-o", "--dev-info"], 2,
         short_usage("o - Option requires value  (Position: 2)")),
    Case("--dev-info where -d lacks its value", ["-d", "--dev-info", "{probe}"], 2,
         short_usage("d - Option requires value  (Position: 1)")),

    # Parse errors: the error list, the usage and the hint.
    Case("parse errors", ["-x", "a.txt", "-o"], 2,
         short_usage("x - Unregistered option  (Position: 1)\r\n"
                     "o - Option requires value  (Position: 3)")),
    Case("parse error wins over --help", ["--help", "--nothing"], 2,
         short_usage("nothing - Unregistered option  (Position: 2)")),
    Case("-v is not -V", ["-v"], 2, short_usage("v - Unregistered option  (Position: 1)")),
    Case("usage under another program name", ["-x"], 2,
         short_usage("x - Unregistered option  (Position: 1)"), exe_name="run.me"),

    # Invalid values: one message, exit status 1, nothing launched.
    Case("-s unknown", ["-s", "SW_MAX", "a.txt"], 1, lines("Invalid value for the -s option!")),
    Case("-s unknown without FILE", ["-s", "12"], 1, lines("Invalid value for the -s option!")),
    Case("-s and -w both invalid", ["-s", "bad", "-w", "bad", "a.txt"], 1,
         lines("Invalid value for the -s option!")),
    Case("-w unknown", ["-w", "NONE", "a.txt"], 1,
         lines("Invalid value for the -w option: none", "Expected: finish OR idle")),
    Case("-t unknown", ["-w", "-t", "5min", "a.txt"], 1,
         lines("Invalid value for the -t option: 5min", "Cannot convert specified value to time.")),
    Case("-hwnd not a number", ["-hwnd", "0x12G", "a.txt"], 1,
         lines("Invalid value for the -hwnd option!", "\"$12G\" is not a valid integer value!")),

    # A value that a calling program quoted by the common argument rules (Python's subprocess
    # writes «"x\" -o=runas -d=C:\ -p=y"», and so does Wine for these arguments): the own
    # splitter would end the value at «\"» and read the rest as options, so the line is refused.
    Case("a value with a quote and blanks, quoted by the caller, is refused",
         ["{probe}", "-p", 'x" -o=runas -d=C:\\ -p=y'], 2,
         short_usage('"x\\" - ' + AMBIGUOUS_QUOTING + "  (Position: 3)"), systems=("windows",)),
    Case("the same value is one argument on POSIX",
         ["{probe}", "-p", 'x" -o=runas -d=C:\\ -p=y', "-w"], 0, lines(),
         probe=ProbeCheck(args=["x -o=runas -d=C:\\ -p=y"], ended=True), systems=("posix",)),
    # The same line written whole, as the caller's argument list gives it.
    Case("the raw line of Python's quoting is refused", None, 2,
         short_usage('"x\\" - ' + AMBIGUOUS_QUOTING + "  (Position: 3)"), systems=("windows",),
         raw='{probe} -p "x\\" -o=runas -d=C:\\ -p=y"'),
    Case("three backslashes before the quote are refused as well", None, 2,
         short_usage('"a\\\\\\" - ' + AMBIGUOUS_QUOTING + "  (Position: 2)"),
         systems=("windows",), raw='-p "a\\\\\\" -w" {probe}'),
    # Lines typed in the launcher's own syntax keep their meaning: an even run of backslashes
    # closes, quotes followed by letters or quotes do not, and a quote at the end closes nothing.
    Case("raw: -d with a doubled trailing backslash", None, 0, lines(),
         probe=ProbeCheck(args=[], cwd="{dir}", ended=True), systems=("windows",),
         raw='-d "{dir}\\\\" {probe} -w'),
    Case("raw: -d with a single trailing backslash at the end", None, 0, lines(),
         probe=ProbeCheck(args=[], cwd="{dir}", ended=True), systems=("windows",),
         raw='{probe} -w -d "{dir}\\"'),
    Case("raw: -p with a quoted argument inside", None, 0, lines(),
         probe=ProbeCheck(args=["z", "x y"], ended=True), systems=("windows",),
         raw='{probe} -p "z "x y"" -w'),
    Case("raw: -p= with a quoted argument inside", None, 0, lines(),
         probe=ProbeCheck(args=["a", "b c"], ended=True), systems=("windows",),
         raw='{probe} -p="a "b c"" -w'),
    # A trailing backslash, which the caller writes doubled before the closing quote, still ends
    # the value; so do quotes in a value that letters follow.
    Case("-d with a trailing backslash before more arguments", ["-d", "{dir}\\", "{probe}", "-w"],
         0, lines(), probe=ProbeCheck(args=[], cwd="{dir}", ended=True), systems=("windows",)),
    Case("quotes in a value followed by letters", ["{probe}", "-p", 'z "x y"', "-w"], 0, lines(),
         probe=ProbeCheck(args=["z", '"x', 'y"'], ended=True), systems=("windows",)),
    # -p=value with blanks: the caller quotes the whole argument, which is then FILE.
    Case("-p= with blanks quoted whole is a second FILE", ['-p=a b', "{probe}"], 1,
         lines("Only one file name/URL was expected!"), systems=("windows",)),

    # Echoed user text: control characters come out as escapes, markup as its letters.
    Case("a file name that would retitle the terminal",
         ["-\x1b]2;PWNED\x07\x1b]52;c;cHduZWQ=\x07"], 2,
         short_usage("\\x1b]2;PWNED\\x07\\x1b]52;c;cHduZWQ - Unregistered option  (Position: 1)")),
    Case("line breaks and DEL in an unknown option", ["--a\r\nb\tc\x7f"], 2,
         short_usage("a\\x0d\\x0ab\\x09c\\x7f - Unregistered option  (Position: 1)"),
         systems=("posix",)),
    Case("C1 controls in -w", ["-w=\x9b2J\x85", "a.txt"], 1,
         lines("Invalid value for the -w option: \\x9b2j\\x85", "Expected: finish OR idle")),
    Case("escape in -t", ["-w", "-t", "\x1b[31m5", "a.txt"], 1,
         lines("Invalid value for the -t option: \\x1b[31m5",
               "Cannot convert specified value to time.")),
    Case("escape in -hwnd", ["-hwnd", "0x\x1b[2J", "a.txt"], 1,
         lines("Invalid value for the -hwnd option!", "\"$\\x1b[2J\" is not a valid integer value!")),
    # Nothing echoed reorders the message or breaks its line where text is laid out by direction.
    Case("a right-to-left override in an unknown option", ["-\u202ex"], 2,
         short_usage("\\u202ex - Unregistered option  (Position: 1)")),
    Case("direction isolates, marks and separators in -w", ["-w=\u2067a\u2069\u2028b\u200e", "a.txt"], 1,
         lines("Invalid value for the -w option: \\u2067a\\u2069\\u2028b\\u200e",
               "Expected: finish OR idle")),
    Case("embeddings and a paragraph separator in -t", ["-w", "-t", "5\u202a\u202cs\u2029", "a.txt"], 1,
         lines("Invalid value for the -t option: 5\\u202a\\u202cs\\u2029",
               "Cannot convert specified value to time.")),
    Case("markup in an echoed value is shown as written", ["-w", "<color=red>x</color>", "a.txt"], 1,
         lines("Invalid value for the -w option: <color=red>x</color>", "Expected: finish OR idle")),

    # FILE.
    Case("no FILE", ["-o", "edit"], 1, lines("File name/URL not specified!")),
    Case("two FILEs", ["a.txt", "b.txt"], 1, lines("Only one file name/URL was expected!")),
    Case("missing file", ["{missing}"], 2, lines("ShellExecute error no. 2: File not found")),
    # Longer than the Windows shell's buffers: refused before the shell is called.
    Case("a name of 1,000 characters", ["n" * 1000], 206,
         lines("OS Error No. 206: File name is too long"), systems=("windows",)),
    Case("a name of 259 characters still reaches the shell", ["n" * 259], 2,
         lines("ShellExecute error no. 2: File not found"), systems=("windows",)),
    Case("an address of 2,100 characters", ["https://example.org/" + "u" * 2080], 206,
         lines("OS Error No. 206: File name is too long"), systems=("windows",)),
    Case("a working directory of 300 characters", ["{probe}", "-d", "d" * 300], 206,
         lines("OS Error No. 206: File name is too long"), systems=("windows",)),
    # Device names are no files for the shell.
    Case("a device name", ["NUL", "-w", "-t", "1s"], 2,
         lines("ShellExecute error no. 2: File not found"), systems=("windows",)),
    Case("a device name in a folder", ["C:\\con", "-w", "-t", "1s"], 2,
         lines("ShellExecute error no. 2: File not found"), systems=("windows",)),

    # A time-out too large to convert raises: the top-level report.
    Case("time-out overflow", ["-w", "-t", "1e300d", "a.txt"], 1,
         lines("EInvalidFloatOperation: Invalid floating point operation")),
    Case("time-out overflow beyond double", ["-w", "-t=1e301d", "a.txt"], 1,
         lines("EFloatOverflow: Floating point overflow")),

    # Real launches of the probe.
    Case("launch with the defaults", ["{probe}"], 0, lines(),
         probe=ProbeCheck(args=[], ended=None)),
    Case("-p= with one parameter", ["{probe}", "-p=one"], 0, lines(),
         probe=ProbeCheck(args=["one"])),
    Case("-p splits at blanks", ["-p", "alpha  beta", "{probe}"], 0, lines(),
         probe=ProbeCheck(args=["alpha", "beta"])),
    Case("-d sets the working directory", ["{probe}", "-d", "{dir}"], 0, lines(),
         probe=ProbeCheck(args=[], cwd="{dir}")),
    Case("-s by short name", ["-s", "minnoactive", "{probe}"], 0, lines(),
         probe=ProbeCheck()),
    Case("-s by number", ["{probe}", "-s", "7"], 0, lines(), probe=ProbeCheck()),
    Case("-s by constant", ["{probe}", "-s=SW_HIDE"], 0, lines(), probe=ProbeCheck()),
    Case("no wait returns before the probe ends", ["{probe}"], 0, lines(),
         probe=ProbeCheck(ended=False, sleep_ms=LONG_SLEEP_MS)),
    Case("bare -w waits for the end", ["{probe}", "-w"], 0, lines(),
         probe=ProbeCheck(ended=True, sleep_ms=500)),
    Case("-w=FINISH waits for the end", ["-w=FINISH", "{probe}"], 0, lines(),
         probe=ProbeCheck(ended=True, sleep_ms=500)),
    Case("-w idle", ["-w", "Idle", "{probe}"], 0, lines(), probe=ProbeCheck()),
    Case("-t in seconds waits until the end", ["-w", "-t", "20s", "{probe}"], 0, lines(),
         probe=ProbeCheck(ended=True, sleep_ms=500)),
    Case("-t time-out returns early with 0", ["-w", "-t=300ms", "{probe}"], 0, lines(),
         probe=ProbeCheck(ended=False, sleep_ms=LONG_SLEEP_MS)),
    Case("-t 0 returns at once", ["-w", "-t", "0", "{probe}"], 0, lines(),
         probe=ProbeCheck(ended=False, sleep_ms=LONG_SLEEP_MS)),
    Case("-t INFINITE", ["-w", "-t", "INFINITE", "{probe}"], 0, lines(),
         probe=ProbeCheck(ended=True, sleep_ms=300)),
    Case("-t in minutes", ["-w", "-t", "0.5m", "{probe}"], 0, lines(),
         probe=ProbeCheck(ended=True, sleep_ms=300)),
    Case("-t without -w: warning, no wait", ["{probe}", "-t", "5s"], 0,
         lines("The value given in the \"-t\" option will be ignored. "
               "Reason: \"-w\" option not specified."),
         probe=ProbeCheck(ended=False, sleep_ms=LONG_SLEEP_MS)),
    Case("the probe's exit status is not read", ["{probe}", "-w"], 0, lines(),
         probe=ProbeCheck(ended=True, exit=7)),
    Case("-hwnd of the desktop", ["-hwnd", "0", "{probe}"], 0, lines(), probe=ProbeCheck()),
    Case("-o runas", ["{probe}", "-o", "runas", "-w"], 0, lines(),
         probe=ProbeCheck(ended=True), systems=("windows",)),
    Case("environment variable in FILE", ["%TOLVANE_E2E_PROBE%", "-w"], 0, lines(),
         probe=ProbeCheck(ended=True), env={"TOLVANE_E2E_PROBE": "{probe}"}),
    # An empty argument right after an option that takes a value is that empty value, as the
    # Windows command line's "" is; any other empty argument is left out (POSIX).
    Case("-p \"\": no parameters", ["{probe}", "-p", "", "-w"], 0, lines(),
         probe=ProbeCheck(args=[], ended=True)),
    Case("-p \"\" before FILE", ["-p", "", "{probe}", "-w"], 0, lines(),
         probe=ProbeCheck(args=[], ended=True)),
    Case("-d \"\": the current folder", ["{probe}", "-d", "", "-w"], 0, lines(),
         probe=ProbeCheck(args=[], cwd="{here}", ended=True)),
    Case("-w \"\": finish", ["{probe}", "-w", ""], 0, lines(),
         probe=ProbeCheck(ended=True, sleep_ms=500)),
    Case("-s \"\": no show command", ["{probe}", "-s", ""], 1,
         lines("Invalid value for the -s option!")),
    Case("empty arguments elsewhere are left out", ["", "{probe}", "-p=a", "", "-w", "", ""], 0,
         lines(), probe=ProbeCheck(args=["a"], ended=True), systems=("posix",)),

    # A write that fails is the input/output error of the top-level report.
    Case("standard output on a full disk", ["-V"], 1, None, systems=("posix",),
         stdout_to="/dev/full"),
]

# The build report: five lines; what the labels and numbers say depends on the compiler.
DEV_INFO_RE = [
    r"Tolvane 1\.0 \[{os} 64-bit\] \(2022\.08\.06\)",
    r"Compiler: \S.*",         # a release name, not empty for the compilers that build us
    r"[^:]+: \d+\.\d",         # the compiler's version number
    r"[^:]+: [1-9]\d*\.\d",    # the run-time library's version number
    r"DEBUG: (Yes|No)",
]


# --- Running --------------------------------------------------------------------------------------

class Context(tt.Target):
    def __init__(self, args, work):
        super().__init__(args.binary, args.wine, args.wrapper)
        self.license_path = args.license
        self.work = work
        self.probe_host = os.path.abspath(args.probe)
        self.exe_short = "tolvane"


fill = tt.fill


def run_case(ctx, case, index, pending):
    """Runs one case; returns a list of failure texts (empty when it passed)."""
    case_dir = os.path.join(ctx.work, "case%02d" % index)
    os.makedirs(case_dir)
    work_dir = os.path.join(case_dir, "work dir")  # a blank in it, on purpose
    os.makedirs(work_dir)
    log = os.path.join(case_dir, "probe.log")
    values = {
        "probe": ctx.target_path(ctx.probe_host),
        "dir": ctx.target_path(work_dir),
        "missing": ctx.target_path(os.path.join(case_dir, "no such file.txt")),
        "here": ctx.target_path(case_dir),
    }

    binary = ctx.binary
    exe_short = ctx.exe_short
    if case.exe_name:
        suffix = ".exe" if ctx.windows else ""
        binary = os.path.join(case_dir, case.exe_name + suffix)
        shutil.copy2(ctx.binary, binary)
        exe_short = case.exe_name.rsplit(".", 1)[0] if not ctx.windows else case.exe_name
    command = ctx.command([fill(a, values) for a in case.args or []], binary)

    env = dict(os.environ)
    if case.raw is not None:
        starter = os.path.join(os.path.dirname(ctx.probe_host), "tolvane_raw_command_line.exe")
        command = ctx.command([], starter)
        env["TOLVANE_RAW_COMMAND_LINE"] = ('"%s" ' % ctx.target_path(binary)) + fill(case.raw, values)
    env.update({k: fill(v, values) for k, v in case.env.items()})
    env["TOLVANE_PROBE_LOG"] = ctx.target_path(log)
    env.pop("TOLVANE_PROBE_SLEEP_MS", None)
    env.pop("TOLVANE_PROBE_EXIT", None)
    if case.probe:
        env["TOLVANE_PROBE_SLEEP_MS"] = str(case.probe.sleep_ms)
        env["TOLVANE_PROBE_EXIT"] = str(case.probe.exit)

    out_path = os.path.join(case_dir, "stdout")
    err_path = os.path.join(case_dir, "stderr")
    with open(case.stdout_to or out_path, "wb") as out, open(err_path, "wb") as err:
        proc = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=out, stderr=err,
                                cwd=case_dir, env=env)
        try:
            status = proc.wait(timeout=60)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()
            return ["did not end within 60 s"]
    # The log as it was when the program returned.
    at_return = tt.read_probe_log(log)

    failures = []
    if status != case.exit:
        failures.append("exit status %d, expected %d" % (status, case.exit))

    if not case.stdout_to:
        with open(out_path, "rb") as f:
            raw = f.read()
        try:
            actual = raw.decode("utf-8")
        except UnicodeDecodeError:
            actual = raw.decode("utf-8", errors="replace")
            failures.append("standard output is not UTF-8")
        failures += check_output(ctx, case, actual, exe_short)
    if not ctx.windows:
        with open(err_path, "rb") as f:
            err_text = f.read()
        if err_text:
            failures.append("standard error is not empty: %r" % err_text[:200])

    if case.probe:
        failures += check_probe(ctx, case.probe, at_return, log, values, pending)
    elif at_return is not None:
        failures.append("the probe was started although no launch was expected")
    return failures


def check_output(ctx, case, actual, exe_short):
    if case.out == "dev-info":
        patterns = [p.replace("{os}", ctx.os_short) for p in DEV_INFO_RE]
        got = actual.split(ctx.eol)
        if got and got[-1] == "":
            got.pop()
        if len(got) != len(patterns) or ctx.eol.join(got) + ctx.eol != actual:
            return ["build report:\n" + actual]
        return ["build report line %d: %r" % (i + 1, line)
                for i, (p, line) in enumerate(zip(patterns, got)) if not re.fullmatch(p, line)]
    if case.out is None:
        return []
    if isinstance(case.out, Screen):
        before = "".join(line + ctx.eol for line in case.out.message_lines)
        expected = before + tt.screen_text(case.out.name, exe_short, ctx.os_short, ctx.eol)
        if actual != expected and tt.update_mode() and actual.startswith(before):
            try:
                if tt.update_screen(case.out.name, exe_short, ctx.os_short, ctx.eol,
                                    actual[len(before):]):
                    print("  updated %s"
                          % os.path.relpath(tt.screen_path(case.out.name, ctx.os_short)))
                return []
            except ValueError as e:
                return [str(e)]
    else:
        expected = "".join(line + ctx.eol for line in case.out(ctx))
    if actual == expected:
        return []
    return ["standard output differs:\n" + diff(expected, actual, ctx.eol)]


def diff(expected, actual, eol):
    exp = expected.split(eol)
    act = actual.split(eol)
    out = list(difflib.unified_diff(exp, act, "expected", "actual", lineterm="", n=2))
    if not out:  # same lines, different line breaks
        return "line breaks differ: %r vs %r" % (expected[-40:], actual[-40:])
    return "\n".join(repr(line) if line[:1] in "+- " and line[:3] not in ("---", "+++")
                     else line for line in out[:80])


def same_path(ctx, a, b):
    if ctx.windows:
        return a.rstrip("\\").lower() == b.rstrip("\\").lower()
    return os.path.realpath(a) == os.path.realpath(b)


def check_probe(ctx, check, at_return, log, values, pending):
    failures = []
    if check.ended is True and not (at_return and at_return["end"]):
        failures.append("the program returned before the probe ended")
    if check.ended is False and at_return is not None and at_return["end"]:
        failures.append("the program waited for the probe's end")
    if check.ended is False:
        # Its end is awaited once, for all such probes, after the last case.
        pending.append(log)
        record = tt.wait_for_probe(log, "begin")
    else:
        record = tt.wait_for_probe(log, "end")
    if record is None or not record["begin"]:
        return failures + ["the probe did not run"]
    if check.args is not None and record["args"] != check.args:
        failures.append("probe arguments %r, expected %r" % (record["args"], check.args))
    if check.cwd is not None and not same_path(ctx, record["cwd"], fill(check.cwd, values)):
        failures.append("probe working directory %r, expected %r"
                        % (record["cwd"], fill(check.cwd, values)))
    return failures


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("binary")
    parser.add_argument("--probe", required=True)
    parser.add_argument("--license", required=True)
    tt.add_target_options(parser)
    parser.add_argument("-k", dest="only", help="run only the cases whose name contains this")
    parser.add_argument("--update", action="store_true",
                        help="write the committed screens from the real output")
    args = parser.parse_args()
    if args.update:
        os.environ[tt.UPDATE_ENV] = "1"

    work = tempfile.mkdtemp(prefix="tolvane-e2e-")
    ctx = Context(args, work)
    pending = []
    loop = tt.CaseLoop(args.only)
    try:
        for index, case in enumerate(CASES):
            if ctx.system not in case.systems or not loop.wanted(case.name):
                continue
            loop.run(case.name, lambda: run_case(ctx, case, index, pending),
                     case.raw if case.raw is not None else " ".join(case.args) or "no argument")
        for log in pending:
            tt.wait_for_probe(log, "end")
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return loop.finish()


if __name__ == "__main__":
    sys.exit(main())

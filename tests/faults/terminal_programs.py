#!/usr/bin/env python3
"""Terminal programs own the terminal: tolvane runs in a pseudo-terminal under a stand-in for an
interactive shell, which starts it as a foreground job and reads the terminal all the time,
before, while and after the job runs, as a shell that competed for the user's keys would.

    terminal_programs.py BINARY [-k NAME]

Cases:
  - `-o edit` with a terminal editor ($EDITOR, a fake that reads two lines from the terminal),
    with and without `-w -t`: the editor gets every key typed while it runs, in a process group
    of its own that is the terminal's foreground group; the stand-in reads nothing until the
    editor has ended, and then reads what is typed next. Ctrl-Z stops the editor and gives the
    terminal back to the stand-in until it continues the job, also where the job is a script
    that runs tolvane (the whole job stops, not tolvane alone).
  - A program that is not waited for and reads its standard input: it reads end of file
    (/dev/null), never the terminal; the stand-in gets what is typed. What it writes still
    reaches the terminal.
The stand-in ignores SIGTTIN, so that a read from the background fails (EIO) instead of stopping
it: it can never take input that belongs to the foreground.
"""

import argparse
import os
import pty
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import termios
import threading
import time

import tolvane_test as tt

TIMEOUT = 20

FAKE_EDITOR = """#!/bin/sh
# Records its arguments and its place on the terminal, then reads two lines from it.
printf '%s\\n' "$@" > "$CASE_DIR/editor.args"
read -r stat < /proc/$$/stat
set -- ${stat##*) }
# After the state: ppid pgrp session tty tpgid.
printf 'pgrp=%s tpgid=%s pid=%s\\n' "$3" "$6" "$$" > "$CASE_DIR/editor.place"
: > "$CASE_DIR/editor.ready"
IFS= read -r a; printf '%s\\n' "$a" >> "$CASE_DIR/editor.log"
IFS= read -r b; printf '%s\\n' "$b" >> "$CASE_DIR/editor.log"
"""

FAKE_READER = """#!/bin/sh
# A program that writes a line and reads its standard input once.
printf 'reader-wrote\\n'
if IFS= read -r line; then printf 'got:%s\\n' "$line"; else printf 'eof\\n'; fi > "$CASE_DIR/reader.log"
"""


# --- The stand-in shell (runs inside the pseudo-terminal) -----------------------------------------

def stand_in(case_dir, command):
    signal.signal(signal.SIGTTIN, signal.SIG_IGN)
    signal.signal(signal.SIGTTOU, signal.SIG_IGN)
    phase = ["job"]
    log_path = os.path.join(case_dir, "stand-in.log")
    stop = threading.Event()

    def reader():
        with open(log_path, "a") as log:
            while not stop.is_set():
                # Only a read that finds input waiting: the system checks whose the terminal
                # is when a read starts, not when a read that went to sleep wakes up.
                if not select.select([0], [], [], 0.01)[0]:
                    continue
                try:
                    data = os.read(0, 1024)
                except OSError:  # EIO: a read from the background
                    time.sleep(0.005)
                    continue
                if not data:
                    time.sleep(0.005)
                    continue
                for line in data.decode("utf-8", "replace").splitlines():
                    log.write("%s:%s\n" % (phase[0], line))
                    log.flush()

    def into_foreground():
        # The job's own group, made the terminal's foreground before tolvane runs, as a shell
        # with job control does; then the signals a job starts with.
        os.setpgid(0, 0)
        os.tcsetpgrp(0, os.getpid())
        signal.signal(signal.SIGTTIN, signal.SIG_DFL)
        signal.signal(signal.SIGTTOU, signal.SIG_DFL)

    thread = threading.Thread(target=reader, daemon=True)
    thread.start()
    job = subprocess.Popen(command, preexec_fn=into_foreground, cwd=case_dir)
    # Waits for the job as a shell with job control does: a stopped job gives the terminal back
    # to the shell, and `fg` (here: the driver's "resume" file) gives it to the job again.
    deadline = time.monotonic() + TIMEOUT
    status = "hang"
    while time.monotonic() < deadline:
        pid, wait_status = os.waitpid(job.pid, os.WUNTRACED | os.WNOHANG)
        if pid == 0:
            time.sleep(0.005)
            continue
        if os.WIFSTOPPED(wait_status):
            os.tcsetpgrp(0, os.getpgrp())
            phase[0] = "stopped"
            with open(os.path.join(case_dir, "job.events"), "a") as f:
                f.write("stopped\n")
            resume = os.path.join(case_dir, "resume")
            while not os.path.exists(resume) and time.monotonic() < deadline:
                time.sleep(0.01)
            os.remove(resume)
            phase[0] = "job"
            os.tcsetpgrp(0, job.pid)
            os.killpg(job.pid, signal.SIGCONT)
            continue
        status = os.waitstatus_to_exitcode(wait_status)
        break
    else:
        job.kill()
    # Whose the terminal is when the job has ended, before the shell takes it back.
    with open(os.path.join(case_dir, "job.foreground"), "w") as f:
        f.write("job\n" if os.tcgetpgrp(0) == job.pid else "other\n")
    os.tcsetpgrp(0, os.getpgrp())
    phase[0] = "after"
    with open(os.path.join(case_dir, "job.status"), "w") as f:
        f.write(str(status))
    # Reads on until the driver is done typing.
    deadline = time.monotonic() + TIMEOUT
    while not os.path.exists(os.path.join(case_dir, "driver.done")) and time.monotonic() < deadline:
        time.sleep(0.01)
    time.sleep(0.2)
    stop.set()
    return 0


# --- The driver -----------------------------------------------------------------------------------

def wait_for(predicate, what, seconds=TIMEOUT):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if predicate():
            return True
        time.sleep(0.01)
    raise TimeoutError(what)


def read_lines(path):
    try:
        with open(path) as f:
            return f.read().splitlines()
    except FileNotFoundError:
        return []


# A script that runs tolvane as one of its commands: the job the stand-in starts is the script.
SCRIPT = """#!/bin/sh
"$@"
status=$?
printf 'script went on\\n' > "$CASE_DIR/script.log"
exit $status
"""


def run_case(binary, work, index, args, typed, check, expected_stand_in):
    case_dir = os.path.join(work, "case%d" % index)
    os.makedirs(case_dir)
    command = [binary] + args
    if args[:1] == [IN_SCRIPT]:
        command = ["/bin/sh", os.path.join(case_dir, "script"), binary] + args[1:]
    for script, body in (("fake-editor", FAKE_EDITOR), ("reader", FAKE_READER), ("script", SCRIPT)):
        path = os.path.join(case_dir, script)
        with open(path, "w") as f:
            f.write(body)
        os.chmod(path, 0o755)
    with open(os.path.join(case_dir, "notes.txt"), "w") as f:
        f.write("notes\n")
    env = dict(os.environ)
    env["CASE_DIR"] = case_dir
    env["EDITOR"] = os.path.join(case_dir, "fake-editor")
    env.pop("VISUAL", None)
    env["TERM"] = "dumb"

    master, slave = pty.openpty()

    def controlling_terminal():
        import fcntl
        fcntl.ioctl(0, termios.TIOCSCTTY, 0)

    stand = subprocess.Popen([sys.executable, os.path.abspath(__file__), "--stand-in", case_dir, "--"]
                             + command,
                             stdin=slave, stdout=slave, stderr=slave, env=env, cwd=case_dir,
                             start_new_session=True, preexec_fn=controlling_terminal)
    os.close(slave)
    screen = []

    def drain():
        while True:
            try:
                data = os.read(master, 4096)
            except OSError:
                return
            if not data:
                return
            screen.append(data)

    drainer = threading.Thread(target=drain, daemon=True)
    drainer.start()
    failures = []
    try:
        failures += typed(case_dir, lambda text: os.write(master, text.encode()))
        wait_for(lambda: os.path.exists(os.path.join(case_dir, "job.status")), "tolvane to end")
        os.write(master, b"three\n")
        wait_for(lambda: any(l.startswith("after:") for l in read_lines(
            os.path.join(case_dir, "stand-in.log"))), "the stand-in to read after the job")
        with open(os.path.join(case_dir, "driver.done"), "w"):
            pass
        stand.wait(timeout=TIMEOUT)
        status = read_lines(os.path.join(case_dir, "job.status"))
        if status != ["0"]:
            failures.append("tolvane ended with %s" % status)
        if command[0] != binary and read_lines(os.path.join(case_dir, "script.log")) != [
                "script went on"]:
            failures.append("the script did not go on after tolvane")
        with open(os.path.join(case_dir, "screen"), "wb") as f:
            f.write(b"".join(screen))
        failures += check(case_dir)
        stand_in_read = read_lines(os.path.join(case_dir, "stand-in.log"))
        if stand_in_read != expected_stand_in:
            failures.append("the stand-in read %r, expected %r" % (stand_in_read,
                                                                   expected_stand_in))
    except (TimeoutError, subprocess.TimeoutExpired) as e:
        failures.append("timed out waiting for %s" % e)
        stand.kill()
        stand.wait()
    finally:
        os.close(master)
    if failures:
        failures.append("terminal: %r" % b"".join(screen)[-500:])
        for name in sorted(os.listdir(case_dir)):
            if name.endswith((".log", ".place", ".status", ".args")):
                failures.append("%s: %r" % (name, read_lines(os.path.join(case_dir, name))))
    return failures


def type_for_editor(case_dir, write):
    wait_for(lambda: os.path.exists(os.path.join(case_dir, "editor.ready")), "the editor to start")
    log = os.path.join(case_dir, "editor.log")
    write("one\n")
    wait_for(lambda: len(read_lines(log)) >= 1, "the editor to read the first line")
    time.sleep(0.3)  # time enough for a competing reader
    write("two\n")
    wait_for(lambda: len(read_lines(log)) >= 2, "the editor to read the second line")
    return []


def suspend_the_editor(case_dir, write):
    """Ctrl-Z while the editor runs: the shell gets the terminal (and reads what is typed) until
    the job is continued; then the editor has it again."""
    wait_for(lambda: os.path.exists(os.path.join(case_dir, "editor.ready")), "the editor to start")
    write("\x1a")
    wait_for(lambda: read_lines(os.path.join(case_dir, "job.events")) == ["stopped"],
             "the job to stop")
    write("while-stopped\n")
    wait_for(lambda: read_lines(os.path.join(case_dir, "stand-in.log")), "the stand-in to read")
    with open(os.path.join(case_dir, "resume"), "w"):
        pass
    wait_for(lambda: not os.path.exists(os.path.join(case_dir, "resume")), "the job to resume")
    time.sleep(0.2)
    return type_for_editor(case_dir, write)


def check_editor(case_dir):
    failures = []
    if read_lines(os.path.join(case_dir, "job.foreground")) != ["job"]:
        failures.append("tolvane ended without giving the terminal back to its own group")
    got = read_lines(os.path.join(case_dir, "editor.log"))
    if got != ["one", "two"]:
        failures.append("the editor read %r, expected ['one', 'two']" % got)
    args = read_lines(os.path.join(case_dir, "editor.args"))
    if args != ["notes.txt"]:
        failures.append("the editor got %r" % args)
    place = dict(item.split("=") for item in
                 (read_lines(os.path.join(case_dir, "editor.place")) or [""])[0].split())
    if not (place.get("pgrp") == place.get("pid") == place.get("tpgid")):
        failures.append("the editor was not the terminal's foreground in a group of its own: %r"
                        % place)
    return failures


def type_nothing_but_wait_for_reader(case_dir, write):
    wait_for(lambda: read_lines(os.path.join(case_dir, "reader.log")), "the program to read")
    return []


def check_reader(case_dir):
    failures = []
    got = read_lines(os.path.join(case_dir, "reader.log"))
    if got != ["eof"]:
        failures.append("the program not waited for read %r from its standard input, "
                        "expected end of file" % got)
    with open(os.path.join(case_dir, "screen"), "rb") as f:
        if b"reader-wrote" not in f.read():
            failures.append("what the program not waited for wrote did not reach the terminal")
    return failures


# name, arguments, what the driver types, the check, what the stand-in must have read (its
# phase: "job" while tolvane runs, "stopped" while the job is stopped, "after" once it ended).
AFTER = ["after:three"]
IN_SCRIPT = "{in a script}"  # first argument: the job is a script that runs tolvane
CASES = [
    ("-o edit with a terminal editor", ["notes.txt", "-o", "edit"], type_for_editor,
     check_editor, AFTER),
    ("-o edit -w -t 300ms: the editor is still waited for until it ends",
     ["notes.txt", "-o", "edit", "-w", "-t", "300ms"], type_for_editor, check_editor, AFTER),
    ("-o edit, Ctrl-Z and fg", ["notes.txt", "-o", "edit"], suspend_the_editor, check_editor,
     ["stopped:while-stopped"] + AFTER),
    ("-o edit from a script, Ctrl-Z and fg: the whole job stops",
     [IN_SCRIPT, "notes.txt", "-o", "edit"], suspend_the_editor, check_editor,
     ["stopped:while-stopped"] + AFTER),
    ("a program not waited for reads /dev/null, not the terminal, and writes to it",
     ["./reader"],
     type_nothing_but_wait_for_reader, check_reader, AFTER),
]


def main():
    if len(sys.argv) > 1 and sys.argv[1] == "--stand-in":
        return stand_in(sys.argv[2], sys.argv[4:])
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("binary")
    parser.add_argument("-k", dest="only")
    args = parser.parse_args()
    binary = os.path.abspath(args.binary)
    work = tempfile.mkdtemp(prefix="tolvane-terminal-")
    loop = tt.CaseLoop(args.only)
    try:
        for index, (name, case_args, typed, check, stand_in_read) in enumerate(CASES):
            if loop.wanted(name):
                loop.run(name, lambda: run_case(binary, work, index, case_args, typed, check,
                                                stand_in_read))
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return loop.finish()


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Loads tolvane's completion into a real shell and completes `tolvane -o <TAB>`.

    completions.py SHELL COMPLETION_FILE

bash and fish are asked directly (bash through the completion function with the words set as
readline would set them, fish through `complete -C`); zsh completes only in an interactive
shell, so it runs in a pseudo-terminal and the Tab is typed. Every verb must be offered, and
nothing else. Exit status 77 (skipped) when the shell is not installed.
"""
import os
import pty
import select
import shutil
import subprocess
import sys
import tempfile
import time

VERBS = ["edit", "explore", "find", "open", "print", "properties", "runas"]


def bash(path):
    script = f"""
source {sh_quote(path)}
COMP_WORDS=(tolvane -o ""); COMP_CWORD=2; COMP_LINE="tolvane -o "; COMP_POINT=${{#COMP_LINE}}
complete -p tolvane >/dev/null || exit 3
_tolvane tolvane "" -o
printf '%s\\n' "${{COMPREPLY[@]}}"
"""
    out = subprocess.run(["bash", "--norc", "--noprofile", "-c", script], capture_output=True,
                         text=True, timeout=30, check=True).stdout
    return out.split()


def fish(path):
    script = f"source {sh_quote(path)}; complete -C'tolvane -o '"
    out = subprocess.run(["fish", "--no-config", "-c", script], capture_output=True, text=True,
                         timeout=30, check=True).stdout
    return [line.split("\t")[0] for line in out.splitlines() if line]


def zsh(path):
    fpath = tempfile.mkdtemp(prefix="tolvane-zsh-")
    try:
        shutil.copy(path, os.path.join(fpath, "_tolvane"))
        setup = (f"fpath=({sh_quote(fpath)} $fpath); autoload -Uz compinit; compinit -u -D; "
                 "zstyle ':completion:*' list-rows-first true; "
                 "print -r -- READY\n")
        pid, fd = pty.fork()
        if pid == 0:
            os.environ.update(TERM="dumb", PS1="> ", HOME=fpath, LINES="40", COLUMNS="200")
            os.execvp("zsh", ["zsh", "-f", "-i"])
        try:
            os.write(fd, setup.encode())
            text = read_until(fd, b"READY\r\n", 20)
            # The Tab lists every candidate under the line, as a user sees it.
            os.write(fd, b"tolvane -o \t")
            text += read_quiet(fd, 1.5, 20)
        finally:
            os.kill(pid, 9)
            os.waitpid(pid, 0)
            os.close(fd)
        # After the setup, the typed line, then the listing and the line drawn again below it.
        listed = text.decode(errors="replace").rsplit("READY\r\n", 1)[-1]
        listed = listed.split("tolvane -o", 1)[-1].replace("\r", " ").replace("\n", " ")
        return sorted({w for w in listed.split() if w.isalpha() and w.islower()} - {"tolvane"})
    finally:
        shutil.rmtree(fpath, ignore_errors=True)


def read_until(fd, marker, timeout):
    data = b""
    end = time.monotonic() + timeout
    while marker not in data:
        if time.monotonic() > end:
            raise TimeoutError(f"no {marker!r} in the shell's output: {data!r}")
        if select.select([fd], [], [], 0.1)[0]:
            data += os.read(fd, 4096)
    return data


def read_quiet(fd, quiet, timeout):
    """Reads until the shell has written nothing for QUIET seconds."""
    data = b""
    end = time.monotonic() + timeout
    last = time.monotonic()
    while time.monotonic() < end and time.monotonic() - last < quiet:
        if select.select([fd], [], [], 0.1)[0]:
            data += os.read(fd, 4096)
            last = time.monotonic()
    return data


def sh_quote(text):
    return "'" + text.replace("'", "'\\''") + "'"


def main():
    shell, path = sys.argv[1], os.path.abspath(sys.argv[2])
    if not shutil.which(shell):
        print(f"{shell} is not installed: skipped (scripts/install-deps.sh installs it)")
        return 77
    offered = sorted({"bash": bash, "fish": fish, "zsh": zsh}[shell](path))
    if offered != VERBS:
        print(f"{shell}: `tolvane -o <TAB>` offered {offered}, expected {VERBS}")
        return 1
    print(f"{shell}: `tolvane -o <TAB>` offers {' '.join(offered)}")
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Loads tolvane's completion into a real shell and completes a table of command lines.

    completions.py SHELL COMPLETION_FILE
    completions.py installed DESTDIR      (after `DESTDIR=DESTDIR cmake --install B --prefix /usr/local`)

bash and fish are asked directly (bash through the completion function with the words set as
readline would set them, fish through `complete -C`); zsh completes only in an interactive
shell, so it runs in a pseudo-terminal and the Tab is typed. Each line must offer exactly its
candidates. They run in a folder of awkward file names (a "*" in one, a line break in another).
Exit status 77 (skipped) when the shell is not installed.

The second form checks that the completions of a plain install under /usr/local load as the
shells are set up on Debian: zsh finds its file on its default fpath, fish with the one line of
the README in its config.fish, bash-completion in its search path. DESTDIR stands in front of
every /usr/local path the shells search.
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


def bash(path, words, cwd):
    """The candidates for WORDS (the last one is being completed), as bash splits them."""
    array = " ".join(sh_quote(w) for w in words)
    script = f"""
source {sh_quote(path)}
complete -p tolvane >/dev/null || exit 3
COMP_WORDS=({array}); COMP_CWORD=$((${{#COMP_WORDS[@]}} - 1)); COMP_LINE="${{COMP_WORDS[*]}}"
COMP_POINT=${{#COMP_LINE}}
_tolvane tolvane "${{COMP_WORDS[COMP_CWORD]}}" "${{COMP_WORDS[COMP_CWORD - 1]}}"
printf '%s\\0' "${{COMPREPLY[@]}}"
"""
    out = subprocess.run(["bash", "--norc", "--noprofile", "-c", script], capture_output=True,
                         text=True, timeout=30, check=True, cwd=cwd).stdout
    return [w for w in out.split("\0") if w]


def fish(path, line, cwd):
    script = f"source {sh_quote(path)}; complete -C{sh_quote(line)}"
    out = subprocess.run(["fish", "--no-config", "-c", script], capture_output=True, text=True,
                         timeout=30, check=True, cwd=cwd).stdout
    return [entry.split("\t")[0] for entry in out.splitlines() if entry]


def zsh(path, line, cwd):
    """What the Tab after LINE lists under it; LINE ends where the Tab is typed."""
    fpath = tempfile.mkdtemp(prefix="tolvane-zsh-")
    try:
        shutil.copy(path, os.path.join(fpath, "_tolvane"))
        setup = (f"fpath=({sh_quote(fpath)} $fpath); autoload -Uz compinit; compinit -u -D; "
                 "zstyle ':completion:*' list-rows-first true; unsetopt list_ambiguous; "
                 "print -r -- READY\n")
        pid, fd = pty.fork()
        if pid == 0:
            os.chdir(cwd)
            os.environ.update(TERM="dumb", PS1="> ", HOME=fpath, LINES="40", COLUMNS="200")
            os.execvp("zsh", ["zsh", "-f", "-i"])
        try:
            os.write(fd, setup.encode())
            text = read_until(fd, b"READY\r\n", 20)
            # The Tab lists every candidate under the line (or completes the only one in it).
            os.write(fd, line.encode() + b"\t")
            text += read_quiet(fd, 1.5, 20)
        finally:
            os.kill(pid, 9)
            os.waitpid(pid, 0)
            os.close(fd)
        # After the setup, the typed line, then the listing and the line drawn again below it.
        shown = text.decode(errors="replace").rsplit("READY\r\n", 1)[-1]
        shown = shown.split(line.rstrip(), 1)[-1].replace("\r", " ").replace("\n", " ")
        shown = "".join(c for c in shown if c.isprintable())
        return sorted({w for w in shown.split() if w != ">"} - {"tolvane"} - set(line.split()))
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


# (command line, candidates). The line ends where Tab is pressed; bash's words are the line split
# as readline splits it ("=" a word of its own). The folder holds the files of FILES.
FILES = ["c*", "cat", "line\nbreak", "somefile", "my docs", "my file.txt"]
SHOW_MAX = ["Maximize", "Maximized"]
CASES = {
    "bash": [
        (["tolvane", "-o", ""], VERBS),
        (["tolvane", "-s", "max"], SHOW_MAX),
        (["tolvane", "-s", "MAXIMIZED"], ["Maximized"]),
        (["tolvane", "-w", "=", ""], ["finish", "idle"]),
        (["tolvane", "-o", "=", "e"], ["edit", "explore"]),
        # Its own candidates are never globbed, and a name keeps its line break.
        (["tolvane", "c"], ["c*", "cat"]),
        (["tolvane", "li"], ["line\nbreak"]),
        # A blank typed escaped or inside an opened quote: the name the word stands for.
        (["tolvane", "my\\ d"], ["my docs"]),
        (["tolvane", "my\\ "], ["my docs", "my file.txt"]),
        (["tolvane", '"my f'], ["my file.txt"]),
        (["tolvane", "'my f"], ["my file.txt"]),
        (["tolvane", "-d", "=", "my\\ "], []),
    ],
    "zsh": [
        ("tolvane -o ", VERBS),
        ("tolvane -s max", SHOW_MAX),
        # After a bare -w: its two values, no file names.
        ("tolvane -w ", ["finish", "idle"]),
    ],
    "fish": [
        ("tolvane -o ", VERBS),
        ("tolvane -o=", ["-o=" + v for v in VERBS]),
        ("tolvane --operation=ex", ["--operation=explore"]),
        ("tolvane -w=", ["-w=finish", "-w=idle"]),
        ("tolvane --wait=", ["--wait=finish", "--wait=idle"]),
    ],
}


def sh_quote(text):
    return "'" + text.replace("'", "'\\''") + "'"


def readme_fish_line():
    """The line the README gives for fish and a program installed under /usr/local."""
    readme = os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../README.md")
    with open(readme, encoding="utf-8") as f:
        for line in f:
            if "fish_complete_path" in line and line.startswith("echo '"):
                return line.split("'")[1]
    raise SystemExit("FAILED: the README gives no fish_complete_path line")


FISH_LINE = readme_fish_line()


def installed(destdir):
    failures = 0
    local = os.path.join(destdir, "usr/local")
    bash_file = os.path.join(local, "share/bash-completion/completions/tolvane")
    if not os.path.isfile(bash_file):
        print("FAILED: bash: no share/bash-completion/completions/tolvane under /usr/local")
        failures += 1
    if shutil.which("zsh"):
        fpath = run_text(["zsh", "-f", "-c", "print -l $fpath"]).split("\n")
        found = [d for d in fpath if d.startswith("/usr/local/")
                 and os.path.isfile(os.path.join(destdir + d, "_tolvane"))]
        if not found:
            print(f"FAILED: zsh: _tolvane is in none of the /usr/local folders of its fpath "
                  f"({' '.join(d for d in fpath if d.startswith('/usr/local/'))})")
            failures += 1
        else:
            print(f"zsh: _tolvane in {found[0]}, on the default fpath")
            # Loaded from there, through compinit, as an interactive zsh does.
            with tempfile.TemporaryDirectory(prefix="tolvane-zsh-installed-") as cwd:
                offered = zsh(os.path.join(destdir + found[0], "_tolvane"), "tolvane -o ", cwd)
            if offered != VERBS:
                print(f"FAILED: zsh: the installed completion offers {offered}")
                failures += 1
    if shutil.which("fish"):
        with tempfile.TemporaryDirectory(prefix="tolvane-fish-installed-") as home:
            os.makedirs(os.path.join(home, ".config/fish"))
            with open(os.path.join(home, ".config/fish/config.fish"), "w") as f:
                f.write(FISH_LINE.replace("/usr/local", local) + "\n")
            # What fish makes from the manual page on its first start, in the folder it writes
            # them to: the README's line must win over it.
            generated = os.path.join(home, ".local/share/fish/generated_completions")
            os.makedirs(generated)
            with open(os.path.join(generated, "tolvane.fish"), "w") as f:
                f.write("complete -c tolvane -s o -l operation -x -a 'generated-from-the-manual'\n")
            env = {k: v for k, v in os.environ.items() if not k.startswith("XDG_")}
            # fish loads the completions of a command it finds on PATH, as /usr/local/bin is.
            env.update(HOME=home, PATH=os.path.join(local, "bin") + os.pathsep + env["PATH"])
            out = subprocess.run(["fish", "-c", "complete -C'tolvane -o '"], capture_output=True,
                                 text=True, timeout=30, env=env, cwd=home).stdout
            offered = sorted({e.split("\t")[0] for e in out.splitlines() if e})
            if offered != VERBS:
                print(f"FAILED: fish: with the README's line the installed completion offers {offered}")
                failures += 1
            else:
                print(f"fish: with `{FISH_LINE}` it offers {' '.join(offered)}")
    return 1 if failures else 0


def run_text(argv):
    return subprocess.run(argv, capture_output=True, text=True, timeout=30, check=True).stdout.strip()


def main():
    if sys.argv[1] == "installed":
        return installed(os.path.abspath(sys.argv[2]))
    shell, path = sys.argv[1], os.path.abspath(sys.argv[2])
    if not shutil.which(shell):
        print(f"{shell} is not installed: skipped (scripts/install-deps.sh installs it)")
        return 77
    complete = {"bash": bash, "fish": fish, "zsh": zsh}[shell]
    failures = 0
    with tempfile.TemporaryDirectory(prefix="tolvane-completion-") as cwd:
        for name in FILES:
            open(os.path.join(cwd, name), "w").close()
        for line, expected in CASES[shell]:
            offered = sorted(complete(path, line, cwd))
            shown = " ".join(line) if isinstance(line, list) else line
            if offered != sorted(expected):
                print(f"FAILED: {shell}: `{shown}<TAB>` offered {offered}, expected {sorted(expected)}")
                failures += 1
            else:
                print(f"{shell}: `{shown}<TAB>` offers {offered}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

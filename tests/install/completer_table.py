#!/usr/bin/env python3
"""Compares every shell completer with the program's own tables.

    completer_table.py SOURCE_DIR

The options come from the launcher's option table (app/LauncherOptions.h; hidden rows are not
offered), the verbs from the Windows shell's list (platform/WindowsVerbs.h, which the POSIX
shell's verb table covers) and the show-command
names and numbers from the show-command table (app/Types.cpp). bash and fish are asked for
their candidates; the zsh and PowerShell completers are read as text (zsh completes only at a
terminal, and PowerShell is not part of Debian).
"""
import os
import re
import shutil
import subprocess
import sys


def program_tables(src):
    with open(os.path.join(src, "app/LauncherOptions.h"), encoding="utf-8") as f:
        text = f.read()
    rows = re.findall(r'\{u"([^"]*)", u"([^"]*)", (?:rkl::)?vr\w+, u"[^"]*", u"[^"]*", (true|false),', text)
    if len(rows) < 10:
        raise SystemExit(f"could not read the option table ({len(rows)} rows)")
    options = set()
    for short, long, hidden in rows:
        if hidden == "false":
            options |= {"-" + short} if short else set()
            options |= {"--" + long} if long else set()
    with open(os.path.join(src, "platform/WindowsVerbs.h"), encoding="utf-8") as f:
        text = f.read()
    block = re.search(r"kWindowsShellVerbs\[\] = \{(.*?)\n\};", text, re.S)
    verbs = set(re.findall(r'^\s*\{u"(\w+)",', block.group(1), re.M)) if block else set()
    with open(os.path.join(src, "app/Types.cpp"), encoding="utf-8") as f:
        text = f.read()
    shows = set()
    for names in re.findall(r"\{\{(u\"[^}]*)\}", text):
        shows |= set(re.findall(r'u"([^"]+)"', names))
    if not verbs or len(shows) < 12:
        raise SystemExit("could not read the verbs or the show-command table")
    return {"options": options, "verbs": verbs, "shows": shows}


def run(argv, **kw):
    return subprocess.run(argv, capture_output=True, text=True, timeout=30, check=True, **kw).stdout


def bash(path):
    def ask(*words):
        array = " ".join("'" + w + "'" for w in words)
        script = (f"source '{path}'; COMP_WORDS=(tolvane {array}); COMP_CWORD={len(words)}; "
                  "_tolvane; printf '%s\\n' \"${COMPREPLY[@]}\"")
        return set(run(["bash", "--norc", "--noprofile", "-c", script]).split())
    return {"options": ask("-"), "verbs": ask("-o", ""), "shows": ask("-s", "")}


def fish(path):
    def ask(line):
        out = run(["fish", "--no-config", "-c", f"source '{path}'; complete -C'{line}'"])
        return {entry.split("\t")[0] for entry in out.splitlines() if entry}
    return {"options": ask("tolvane -"), "verbs": ask("tolvane -o "), "shows": ask("tolvane -s ")}


def zsh(path):
    with open(path, encoding="utf-8") as f:
        text = f.read()
    def array(name):
        m = re.search(name + r"=\((.*?)\)", text, re.S)
        return set(m.group(1).split()) if m else set()
    options = set()
    # '(-o --operation)'{-o=,--operation=}'[...]...' and '(- *)--license[...]'
    for names in re.findall(r"^\s*'\([^)]*\)'(\{[^}]*\})", text, re.M):
        options |= {o.rstrip("=") for o in names.strip("{}").split(",")}
    options |= set(re.findall(r"^\s*'\([^)]*\)(--?[\w-]+)\[", text, re.M))
    return {"options": options, "verbs": array("verbs"), "shows": array("shows")}


def powershell(path):
    with open(path, encoding="utf-8") as f:
        text = f.read()
    def array(name):
        m = re.search(r"\$" + name + r" = (.*?)\n(?=\s*[$#])", text, re.S)
        return set(re.findall(r"'([^']*)'", m.group(1))) if m else set()
    return {"options": array("options"), "verbs": array("verbs"), "shows": array("shows")}


def main():
    src = os.path.abspath(sys.argv[1])
    tables = program_tables(src)
    completions = os.path.join(src, "packaging/completions")
    shells = [("zsh", zsh, "_tolvane"), ("PowerShell", powershell, "tolvane.ps1")]
    shells += [(name, fn, file) for name, fn, file in
               (("bash", bash, "tolvane.bash"), ("fish", fish, "tolvane.fish"))
               if shutil.which(name)]
    failures = 0
    for name, read, file in shells:
        found = read(os.path.join(completions, file))
        for kind, expected in tables.items():
            if found[kind] != expected:
                failures += 1
                print(f"FAILED: {name} ({file}): {kind}: missing {sorted(expected - found[kind])}, "
                      f"not in the program {sorted(found[kind] - expected)}")
        print(f"{name}: {len(found['options'])} options, {len(found['verbs'])} verbs, "
              f"{len(found['shows'])} show commands checked")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

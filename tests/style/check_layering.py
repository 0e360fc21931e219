#!/usr/bin/env python3
"""Checks that every #include of the product code keeps the layering of the tree.

    check_layering.py ROOT        check the tree at ROOT; exit 1 with one line per broken include
    check_layering.py --self-test check the checker against its own table of cases

The layers, from the top down, with what each may include besides its own headers:

    tolvane_app     app/             the library and the platform layer (both targets)
    rkl_consoleapp  lib/consoleapp/  rkl_cmdline, rkl_text, rkl_shell, rkl_platform
    rkl_cmdline     lib/cmdline/     rkl_text, rkl_platform
    rkl_text        lib/text/        rkl_platform
    rkl_shell       platform/        rkl_platform
    rkl_platform    platform/        nothing of the tree

So the program includes the library and the library the platform layer, never the other way;
platform/posix and platform/win32 never include each other; and nothing outside platform/
includes a header of platform/posix or platform/win32. examples/ uses RKL as an outside project
does: the public headers (<rkl/part/Name.h>) only. The files of the two platform targets are
told apart by platform/CMakeLists.txt (a header goes with the source of its name, Shell.h with
Shell-posix.cpp); the CMake link lines of the layers must agree with the table as well.

tests/, fuzz/ and bench/ are not checked: they stand above every layer, and the white-box tests
of the platform layer include its posix/ and win32/ headers on purpose.

A quoted include names its header from the tree's root ("platform/posix/Process.h"); one that
names no file of the tree (other than the generated app/Version.h) is reported, so that no
include escapes the check by being written another way.
"""

import os
import re
import sys

# The rule: each layer and the layers below it that it may use.
ALLOWED = {
    "tolvane_app": {"rkl_consoleapp", "rkl_cmdline", "rkl_text", "rkl_shell", "rkl_platform"},
    "rkl_consoleapp": {"rkl_cmdline", "rkl_text", "rkl_shell", "rkl_platform"},
    "rkl_cmdline": {"rkl_text", "rkl_platform"},
    "rkl_text": {"rkl_platform"},
    "rkl_shell": {"rkl_platform"},
    "rkl_platform": set(),
}
LAYER_ORDER = ["tolvane_app", "rkl_consoleapp", "rkl_cmdline", "rkl_text", "rkl_shell", "rkl_platform"]
# The executables are the program's layer.
EXECUTABLES = {"tolvane": "tolvane_app", "tolvane_dynamic": "tolvane_app"}
# Outside projects: the public headers of every layer of the library, nothing else.
CONSUMER = "consumer"
PUBLIC_LAYERS = {"rkl_consoleapp", "rkl_cmdline", "rkl_text", "rkl_shell", "rkl_platform"}

PRODUCT_DIRS = ("app", "lib", "platform", "examples")
SOURCE_SUFFIXES = (".h", ".cpp")
GENERATED = {"app/Version.h"}  # written into the build tree from cmake/Version.h.in
LAYER_DIRS = ("app", "lib", "platform")  # where the CMake files of the layers' targets are
SYSTEM_PARTS = ("posix", "win32")

INCLUDE_RE = re.compile(r'^[ \t]*#[ \t]*include[ \t]*([<"])([^>"]*)[>"]', re.M)


def strip_block_comments(text):
    """Blanks /* ... */ comments out, keeping the line breaks so that line numbers hold."""
    return re.sub(r"/\*.*?\*/", lambda m: re.sub(r"[^\n]", " ", m.group(0)), text, flags=re.S)


def read_includes(text):
    """(line number, '<' or '"', name) for each #include of a source text."""
    text = strip_block_comments(text)
    return [(text.count("\n", 0, m.start()) + 1, m.group(1), m.group(2).strip())
            for m in INCLUDE_RE.finditer(text)]


# --- The CMake files ---------------------------------------------------------------------------

def cmake_calls(text, command):
    """The argument lists of each call of `command` in a CMake text (comments removed)."""
    text = re.sub(r"#[^\n]*", "", text)
    calls = []
    for m in re.finditer(r"\b%s\s*\(([^)]*)\)" % re.escape(command), text):
        calls.append(m.group(1).split())
    return calls


def read_targets(cmake_texts):
    """From {CMake file path: text}: ({target: [source paths from the root]}, {target: links})."""
    keywords = {"STATIC", "SHARED", "OBJECT", "INTERFACE", "PUBLIC", "PRIVATE", "EXCLUDE_FROM_ALL"}
    sources, links = {}, {}
    for path, text in cmake_texts.items():
        folder = os.path.dirname(path)
        for command in ("add_library", "rkl_add_library", "add_executable", "target_sources"):
            for args in cmake_calls(text, command):
                if not args or "ALIAS" in args:
                    continue
                files = sources.setdefault(args[0], [])
                # rkl_add_library(target export_name sources...)
                for a in args[2 if command == "rkl_add_library" else 1:]:
                    if a not in keywords and "$" not in a:
                        files.append(os.path.normpath(os.path.join(folder, a)).replace(os.sep, "/"))
        for args in cmake_calls(text, "target_link_libraries"):
            if args:
                links.setdefault(args[0], set()).update(a for a in args[1:] if a not in keywords)
    return sources, links


def stem(path):
    """The unit a file belongs to: its name without folder, suffix and -posix / -win32."""
    name = os.path.splitext(os.path.basename(path))[0]
    for part in SYSTEM_PARTS:
        if name.endswith("-" + part):
            return name[: -len(part) - 1]
    return name


class Tree:
    """What the check knows of a tree: its files and which layer each belongs to."""

    def __init__(self, files, sources):
        self.files = set(files)
        self.layer_of_source = {}
        self.layers_of_stem = {}
        for target, paths in sources.items():
            layer = EXECUTABLES.get(target, target)
            if layer not in ALLOWED:
                continue
            for p in paths:
                self.layer_of_source[p] = layer
                if p.startswith("platform/"):
                    self.layers_of_stem.setdefault(stem(p), set()).add(layer)

    def layer(self, path):
        """The layer of a file of the tree, or None for a file of no layer."""
        if path.startswith("examples/"):
            return CONSUMER
        if path in self.layer_of_source:
            return self.layer_of_source[path]
        if path.startswith("app/"):
            return "tolvane_app"
        m = re.match(r"lib/(\w+)/", path)
        if m:
            return "rkl_" + m.group(1)
        if path.startswith("platform/"):
            # A header goes with the source of its name; one without goes to the lower target.
            layers = self.layers_of_stem.get(stem(path), set())
            return "rkl_shell" if layers == {"rkl_shell"} else "rkl_platform"
        return None

    def resolve(self, includer, bracket, name):
        """The path from the root of an included header of the tree, or None (a system header)."""
        if bracket == "<":
            m = re.match(r"rkl/(\w+)/", name)
            if not m:
                return None
            part = m.group(1)
            folder = "platform" if part == "platform" else "lib/" + part
            return folder + "/include/" + name
        if name in GENERATED:
            return name
        if name in self.files:
            return name
        beside = os.path.normpath(os.path.join(os.path.dirname(includer), name)).replace(os.sep, "/")
        if beside in self.files:
            return beside
        return ""  # names no file of the tree


def system_part(path):
    m = re.match(r"platform/(posix|win32)/", path)
    return m.group(1) if m else None


def judge(tree, includer, bracket, name):
    """None when the include keeps the layering, else the reason it breaks it."""
    written = ("<%s>" if bracket == "<" else '"%s"') % name
    target = tree.resolve(includer, bracket, name)
    if target is None:
        return None
    if target == "":
        return "%s names no file of the tree (quoted includes name headers from the root)" % written
    if bracket == '"' and target != name:
        return "%s is written relative to its folder; name it from the root: \"%s\"" % (written, target)
    if bracket == "<" and target not in tree.files:
        return "%s names no public header of the library" % written

    here, there = tree.layer(includer), tree.layer(target)
    if there is None:
        return "%s is no header of a layer" % written
    own_part, their_part = system_part(includer), system_part(target)
    if their_part and not includer.startswith("platform/"):
        return "%s: only platform/ includes the headers of platform/%s" % (written, their_part)
    if own_part and their_part and own_part != their_part:
        return "%s: platform/%s never includes platform/%s" % (written, own_part, their_part)
    if here == CONSUMER:
        if bracket == "<" and there in PUBLIC_LAYERS:
            return None
        if target.startswith("examples/"):
            return None
        return "%s: an example uses the library's public headers (<rkl/...>) only" % written
    if there == CONSUMER:
        return "%s: the product never includes an example" % written
    for layer, path in ((here, includer), (there, target)):
        if layer not in ALLOWED:
            return "%s: %s is in %s, a layer the table of check_layering.py does not know" % (
                written, path, layer)
    if there == here or there in ALLOWED[here]:
        return None
    return "%s: %s (%s) may not include %s (%s): %s" % (
        written, here, folder_of(here), there, folder_of(there), builds_on(here))


def folder_of(layer):
    return {"tolvane_app": "app/", "rkl_consoleapp": "lib/consoleapp/", "rkl_cmdline": "lib/cmdline/",
            "rkl_text": "lib/text/", "rkl_shell": "platform/, the shell",
            "rkl_platform": "platform/"}.get(layer, layer)


def builds_on(layer):
    below = [l for l in LAYER_ORDER if l in ALLOWED[layer]]
    if not below:
        return "it builds on nothing of the tree"
    return "it builds on %s only" % ", ".join(below)


def judge_links(links):
    """The CMake links of a layer that go against the table."""
    problems = []
    for target, linked in sorted(links.items()):
        layer = EXECUTABLES.get(target, target)
        if layer not in ALLOWED:
            continue
        for other in sorted(linked):
            other_layer = EXECUTABLES.get(other, other)
            if other_layer in ALLOWED and other_layer != layer and other_layer not in ALLOWED[layer]:
                problems.append("CMake: %s links %s: %s" % (target, other, builds_on(layer)))
    return problems


# --- The tree ----------------------------------------------------------------------------------

def check_tree(root):
    files = []
    for top in PRODUCT_DIRS:
        for folder, _, names in os.walk(os.path.join(root, top)):
            for n in names:
                if n.endswith(SOURCE_SUFFIXES):
                    files.append(os.path.relpath(os.path.join(folder, n), root).replace(os.sep, "/"))
    files.sort()
    cmake_texts = {}
    for top in LAYER_DIRS:
        for folder, _, names in os.walk(os.path.join(root, top)):
            if "CMakeLists.txt" in names:
                path = os.path.join(folder, "CMakeLists.txt")
                with open(path, encoding="utf-8") as f:
                    cmake_texts[os.path.relpath(path, root).replace(os.sep, "/")] = f.read()
    sources, links = read_targets(cmake_texts)
    tree = Tree(files, sources)

    problems = judge_links(links)
    count = 0
    for path in files:
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
            text = f.read()
        for line, bracket, name in read_includes(text):
            count += 1
            reason = judge(tree, path, bracket, name)
            if reason:
                problems.append("%s:%d: %s" % (path, line, reason))
    for p in problems:
        print(p)
    if problems:
        print("check_layering: %d includes or links break the layering (see the list above)" % len(problems))
        return 1
    print("check_layering: %d includes in %d files keep the layering" % (count, len(files)))
    return 0


# --- The checker's own cases -------------------------------------------------------------------

SELF_TEST_CMAKE = {
    "platform/CMakeLists.txt": """
        add_library(rkl_platform STATIC StartupOverride.cpp)  # a comment (with parentheses)
        add_library(RKL::platform ALIAS rkl_platform)
        add_library(rkl_shell STATIC)
        target_link_libraries(rkl_shell PUBLIC rkl_platform)
        if(WIN32)
          target_sources(rkl_platform PRIVATE win32/Platform-win32.cpp)
          target_sources(rkl_shell PRIVATE win32/Shell-win32.cpp)
        else()
          target_sources(rkl_platform PRIVATE
            posix/Platform-posix.cpp
            posix/CommandText.cpp
          )
          target_sources(rkl_shell PRIVATE posix/Shell-posix.cpp posix/Process.cpp)
        endif()
    """,
    "lib/text/CMakeLists.txt": "rkl_add_library(rkl_text text Strings.cpp)\n"
                               "target_link_libraries(rkl_text PUBLIC rkl_platform)\n",
    "lib/cmdline/CMakeLists.txt": "add_library(rkl_cmdline STATIC CmdLineParser.cpp)\n"
                                  "target_link_libraries(rkl_cmdline PUBLIC rkl_text PRIVATE rkl_platform)\n",
    "app/CMakeLists.txt": "add_library(tolvane_app STATIC App.cpp)\nadd_executable(tolvane main.cpp)\n",
}

SELF_TEST_FILES = [
    "app/App.cpp", "app/App.h", "app/main.cpp",
    "lib/text/Strings.cpp", "lib/text/include/rkl/text/Strings.h",
    "lib/cmdline/CmdLineParser.cpp", "lib/cmdline/include/rkl/cmdline/CmdLineParser.h",
    "lib/consoleapp/ConsoleApp.cpp", "lib/consoleapp/include/rkl/consoleapp/ConsoleApp.h",
    "platform/StartupOverride.cpp", "platform/StartupOverride.h", "platform/Utf.h",
    "platform/include/rkl/platform/Platform.h", "platform/include/rkl/platform/Shell.h",
    "platform/posix/Platform-posix.cpp", "platform/posix/CommandText.cpp",
    "platform/posix/CommandText.h", "platform/posix/Shell-posix.cpp", "platform/posix/Process.cpp",
    "platform/posix/Process.h", "platform/win32/Platform-win32.cpp",
    "platform/win32/Shell-win32.cpp", "platform/win32/SystemLibrary-win32.h",
    "examples/greet/greet.cpp", "lib/extra/Extra.cpp", "lib/extra/include/rkl/extra/Extra.h",
]

# (including file, include line, None when it keeps the layering or a piece of the reason)
SELF_TEST_CASES = [
    # Downwards, and inside a layer.
    ("app/App.cpp", '#include "app/App.h"', None),
    ("app/App.cpp", '#include "app/Version.h"', None),
    ("app/App.cpp", "#include <rkl/consoleapp/ConsoleApp.h>", None),
    ("app/App.cpp", "#include <rkl/text/Strings.h>", None),
    ("app/App.cpp", "#include <rkl/platform/Shell.h>", None),
    ("app/main.cpp", "#include <rkl/platform/Platform.h>", None),
    ("lib/consoleapp/ConsoleApp.cpp", "#include <rkl/cmdline/CmdLineParser.h>", None),
    ("lib/consoleapp/ConsoleApp.cpp", "#include <rkl/platform/Shell.h>", None),
    ("lib/cmdline/CmdLineParser.cpp", "#include <rkl/text/Strings.h>", None),
    ("lib/text/Strings.cpp", "#include <rkl/platform/Platform.h>", None),
    ("lib/text/Strings.cpp", '#include "platform/Utf.h"', None),
    ("platform/posix/Shell-posix.cpp", '#include "platform/posix/Process.h"', None),
    ("platform/posix/Shell-posix.cpp", '#include "platform/posix/CommandText.h"', None),
    ("platform/posix/Shell-posix.cpp", "#include <rkl/platform/Platform.h>", None),
    ("platform/posix/Platform-posix.cpp", '#include "platform/StartupOverride.h"', None),
    ("platform/win32/Platform-win32.cpp", '#include "platform/win32/SystemLibrary-win32.h"', None),
    ("platform/win32/Platform-win32.cpp", "#include <windows.h>", None),
    ("lib/text/Strings.cpp", "#  include <algorithm>", None),
    ("examples/greet/greet.cpp", "#include <rkl/consoleapp/ConsoleApp.h>", None),
    ("examples/greet/greet.cpp", "#include <rkl/platform/Platform.h>", None),
    # Upwards.
    ("lib/consoleapp/ConsoleApp.cpp", '#include "app/App.h"', "rkl_consoleapp (lib/consoleapp/) may not include tolvane_app"),
    ("lib/text/Strings.cpp", "#include <rkl/cmdline/CmdLineParser.h>", "rkl_text (lib/text/) may not include rkl_cmdline"),
    ("lib/cmdline/CmdLineParser.cpp", "#include <rkl/consoleapp/ConsoleApp.h>", "rkl_cmdline (lib/cmdline/) may not include rkl_consoleapp"),
    ("lib/text/Strings.cpp", "#include <rkl/platform/Shell.h>", "rkl_text (lib/text/) may not include rkl_shell"),
    ("lib/cmdline/CmdLineParser.cpp", "#include <rkl/platform/Shell.h>", "may not include rkl_shell"),
    ("platform/posix/Platform-posix.cpp", "#include <rkl/text/Strings.h>", "rkl_platform (platform/) may not include rkl_text"),
    ("platform/posix/Shell-posix.cpp", '#include "app/App.h"', "may not include tolvane_app"),
    ("platform/posix/CommandText.cpp", '#include "platform/posix/Process.h"', "rkl_platform (platform/) may not include rkl_shell"),
    ("platform/posix/Platform-posix.cpp", "#include <rkl/platform/Shell.h>", "may not include rkl_shell"),
    # The two systems, and their headers from outside platform/.
    ("platform/posix/Shell-posix.cpp", '#include "platform/win32/SystemLibrary-win32.h"', "platform/posix never includes platform/win32"),
    ("platform/win32/Shell-win32.cpp", '#include "platform/posix/Process.h"', "platform/win32 never includes platform/posix"),
    ("app/App.cpp", '#include "platform/posix/CommandText.h"', "only platform/ includes the headers of platform/posix"),
    ("lib/text/Strings.cpp", '#include "platform/win32/SystemLibrary-win32.h"', "only platform/ includes the headers of platform/win32"),
    # What an example may not reach.
    ("examples/greet/greet.cpp", '#include "platform/Utf.h"', "public headers (<rkl/...>) only"),
    ("examples/greet/greet.cpp", '#include "app/App.h"', "public headers (<rkl/...>) only"),
    ("app/App.cpp", '#include "examples/greet/greet.cpp"', "never includes an example"),
    # Includes that would escape the check.
    ("platform/posix/Shell-posix.cpp", '#include "Process.h"', 'name it from the root: "platform/posix/Process.h"'),
    ("app/App.cpp", '#include "Missing.h"', "names no file of the tree"),
    ("app/App.cpp", "#include <rkl/text/Missing.h>", "names no public header"),
    # A part of the library the table has not been told of.
    ("lib/extra/Extra.cpp", "#include <rkl/text/Strings.h>", "rkl_extra, a layer the table of check_layering.py does not know"),
    ("lib/text/Strings.cpp", "#include <rkl/extra/Extra.h>", "rkl_extra, a layer the table"),
]


def self_test():
    sources, links = read_targets(SELF_TEST_CMAKE)
    tree = Tree(SELF_TEST_FILES, sources)
    failures = []
    for includer, line, expected in SELF_TEST_CASES:
        found = read_includes(line)
        if len(found) != 1:
            failures.append("%s: %r: read as %r" % (includer, line, found))
            continue
        _, bracket, name = found[0]
        reason = judge(tree, includer, bracket, name)
        if expected is None and reason is not None:
            failures.append("%s: %r: expected to pass, got %r" % (includer, line, reason))
        elif expected is not None and (reason is None or expected not in reason):
            failures.append("%s: %r: expected a reason with %r, got %r" % (includer, line, expected, reason))

    # The targets as the CMake files give them.
    if tree.layer("platform/posix/Process.cpp") != "rkl_shell" or \
            tree.layer("platform/posix/Process.h") != "rkl_shell" or \
            tree.layer("platform/include/rkl/platform/Shell.h") != "rkl_shell" or \
            tree.layer("platform/include/rkl/platform/Platform.h") != "rkl_platform" or \
            tree.layer("platform/Utf.h") != "rkl_platform" or \
            tree.layer("app/main.cpp") != "tolvane_app":
        failures.append("layers read from the CMake texts: %r" % sorted(tree.layer_of_source.items()))
    if judge_links(links):
        failures.append("links of the cases' CMake texts judged wrong: %r" % judge_links(links))
    bad_links = judge_links({"rkl_text": {"rkl_cmdline", "Threads::Threads"}, "rkl_platform": {"rkl_shell"},
                             "tolvane": {"tolvane_app"}})
    if bad_links != ["CMake: rkl_platform links rkl_shell: it builds on nothing of the tree",
                     "CMake: rkl_text links rkl_cmdline: it builds on rkl_platform only"]:
        failures.append("links going upwards: %r" % bad_links)

    # Line numbers, and includes inside block comments.
    text = '#include "a.h"\n/* #include "b.h"\n   #include "c.h" */\n  # include <d>\n// #include "e.h"\n'
    if read_includes(text) != [(1, '"', "a.h"), (4, "<", "d")]:
        failures.append("includes of a text with comments: %r" % read_includes(text))

    for f in failures:
        print("FAILED " + f)
    total = len(SELF_TEST_CASES) + 4
    print("%d passed, %d failed" % (total - len(failures), len(failures)))
    return 1 if failures else 0


def main(argv):
    if len(argv) == 2 and argv[1] == "--self-test":
        return self_test()
    if len(argv) == 2 and not argv[1].startswith("-"):
        return check_tree(argv[1])
    print(__doc__.strip().splitlines()[0])
    print("usage: check_layering.py ROOT | --self-test")
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))

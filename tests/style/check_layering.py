#!/usr/bin/env python3
"""Checks what the build cannot see of the layering rule (docs/DEVELOPING.md, "The layering rule").

    check_layering.py ROOT         check the tree at ROOT; exit 1 with one line per break
    check_layering.py --self-test  check the checker against its own cases

The build refuses most breaks by itself: no target is given the tree's root as an include
folder, so a library sees its own private headers (relative to its sources) and the public
headers of what it links, and an include of a higher layer's header does not compile. Left
for this check:

- links: each layer links only what the rule's table lets it use, and the table names every
  library (rkl_add_library); it is read from docs/DEVELOPING.md. A target named after a layer
  and "_" (rkl_platform_internal, tolvane_dynamic) is of that layer;
- the root: no CMake file of the project gives the tree's root as an include folder, which
  would undo the build's part;
- a quoted include of the product code (app/, lib/, platform/, examples/) that names a file
  relative to its own folder stays inside its part (app/, lib/<part>/, platform/,
  examples/<example>/): a "../.." path would reach past the include folders;
- platform/, whose folders hold the files of two targets: platform/posix and platform/win32
  never include each other, and a file of rkl_platform includes no header of rkl_shell (a
  header goes with the source of its name, Process.h with Process.cpp, Shell.h with
  Shell-posix.cpp; platform/CMakeLists.txt says which target builds which source).

tests/, fuzz/ and bench/ stand above every layer and are not checked.
"""

import os
import re
import sys

RULE_DOC = "docs/DEVELOPING.md"
RULE_HEADING = "### The layering rule"
PRODUCT_DIRS = ("app", "lib", "platform", "examples")
LAYER_DIRS = ("app", "lib", "platform")  # where the CMake files of the layers' targets are
SOURCE_SUFFIXES = (".h", ".cpp")
SYSTEM_PARTS = ("posix", "win32")
INCLUDE_RE = re.compile(r'^[ \t]*#[ \t]*include[ \t]*"([^"]*)"', re.M)


# --- The rule ----------------------------------------------------------------------------------

def read_rule(markdown):
    """{layer: set of the layers it may use} and {target: layer} from the rule's table."""
    start = markdown.find(RULE_HEADING)
    if start < 0:
        raise ValueError("%s has no section %r" % (RULE_DOC, RULE_HEADING))
    allowed, layer_of = {}, {}
    in_table = False
    for line in markdown[start:].splitlines()[1:]:
        if line.startswith("#"):
            break
        if not line.startswith("|"):
            if in_table:
                break
            continue
        in_table = True
        cells = [c.strip() for c in line.strip().strip("|").split("|")]
        targets = re.findall(r"`([a-z][a-z0-9_]*)`", cells[0])
        if len(cells) < 3 or not targets:
            continue  # the heading and the line under it
        allowed[targets[0]] = set(re.findall(r"`([a-z][a-z0-9_]*)`", cells[-1]))
        for t in targets:
            layer_of[t] = targets[0]
    if not allowed:
        raise ValueError("no table of layers under %r in %s" % (RULE_HEADING, RULE_DOC))
    return allowed, layer_of


def layer_of_target(name, layer_of):
    """The layer of a CMake target, or None for one of no layer (a system library)."""
    if name in layer_of:
        return layer_of[name]
    best = None
    for target in layer_of:
        if name.startswith(target + "_") and (best is None or len(target) > len(best)):
            best = target
    return layer_of[best] if best else None


# --- The CMake files ---------------------------------------------------------------------------

def cmake_calls(text, command):
    """The argument lists of each call of `command` in a CMake text, comments removed and
    generator expressions reduced to what they wrap ($<BUILD_INTERFACE:x> is x)."""
    text = re.sub(r"#[^\n]*", "", text)
    calls = []
    for m in re.finditer(r"\b%s\s*\(([^)]*)\)" % re.escape(command), text):
        args = []
        for a in m.group(1).split():
            while True:
                g = re.fullmatch(r"\$<[A-Z_]+:(.*)>", a)
                if not g:
                    break
                a = g.group(1)
            args.append(a)
        calls.append(args)
    return calls


KEYWORDS = {"STATIC", "SHARED", "OBJECT", "INTERFACE", "PUBLIC", "PRIVATE", "EXCLUDE_FROM_ALL",
            "HEADERS", "SYSTEM", "BEFORE", "AFTER"}


def judge_links(cmake_texts, allowed, layer_of):
    """The links of the layers' CMake files that go against the rule, and the libraries the
    rule does not name."""
    problems = []
    for path, text in sorted(cmake_texts.items()):
        for args in cmake_calls(text, "rkl_add_library"):
            if args and layer_of_target(args[0], layer_of) is None:
                problems.append("%s: %s is a library the table of the rule does not name" % (
                    path, args[0]))
        for args in cmake_calls(text, "target_link_libraries"):
            if not args:
                continue
            here = layer_of_target(args[0], layer_of)
            if here is None:
                continue
            for other in args[1:]:
                there = layer_of_target(other, layer_of)
                if other in KEYWORDS or there is None or there == here or there in allowed[here]:
                    continue
                problems.append("%s: %s links %s (%s): %s may use %s" % (
                    path, args[0], other, there, here,
                    ", ".join(sorted(allowed[here])) or "nothing of the tree"))
    return problems


def find_root_include_folders(cmake_texts):
    """(CMake file, argument) of each include folder that is the tree's root."""
    found = []
    for path, text in sorted(cmake_texts.items()):
        folder = os.path.dirname(path)
        for command in ("target_include_directories", "include_directories"):
            for args in cmake_calls(text, command):
                for a in args:
                    p = re.sub(r"\$\{(PROJECT|CMAKE)_SOURCE_DIR\}", "/", a)
                    p = re.sub(r"\$\{CMAKE_CURRENT_(SOURCE|LIST)_DIR\}", "/" + folder, p)
                    if "$" in p or not p.startswith("/"):
                        continue
                    if os.path.normpath(p).replace(os.sep, "/").strip("/") in ("", "."):
                        found.append((path, a))
    return found


def platform_targets(cmake_text):
    """{source path from the root: target} of the libraries platform/CMakeLists.txt builds."""
    sources = {}
    for command in ("rkl_add_library", "add_library", "target_sources"):
        for args in cmake_calls(cmake_text, command):
            if not args or "ALIAS" in args:
                continue
            rest = args[2:] if command == "rkl_add_library" else args[1:]
            skip_next = False
            for a in rest:
                if skip_next or a in KEYWORDS:
                    skip_next = a == "HEADERS"
                    continue
                if a.endswith(SOURCE_SUFFIXES):
                    sources["platform/" + os.path.normpath(a).replace(os.sep, "/")] = args[0]
    return sources


def stem(path):
    """The unit a file belongs to: its name without folder, suffix and -posix / -win32."""
    name = os.path.splitext(os.path.basename(path))[0]
    for part in SYSTEM_PARTS:
        if name.endswith("-" + part):
            return name[: -len(part) - 1]
    return name


# --- The includes ------------------------------------------------------------------------------

def strip_block_comments(text):
    """Blanks /* ... */ comments out, keeping the line breaks so that line numbers hold."""
    return re.sub(r"/\*.*?\*/", lambda m: re.sub(r"[^\n]", " ", m.group(0)), text, flags=re.S)


def read_includes(text):
    """(line number, name) for each quoted #include of a source text."""
    text = strip_block_comments(text)
    return [(text.count("\n", 0, m.start()) + 1, m.group(1).strip()) for m in INCLUDE_RE.finditer(text)]


def part_of(path):
    """The folder of the part a file of the product belongs to."""
    m = re.match(r"(app/|lib/[^/]+/|platform/|examples/[^/]+/)", path)
    return m.group(1) if m else None


def system_part(path):
    m = re.match(r"platform/(posix|win32)/", path)
    return m.group(1) if m else None


class Platform:
    """Which of the two platform targets each file of platform/ belongs to."""

    def __init__(self, sources):
        self.sources = sources
        self.of_stem = {}
        for path, target in sources.items():
            self.of_stem.setdefault(stem(path), set()).add(target)

    def target(self, path):
        if path in self.sources:
            return self.sources[path]
        targets = self.of_stem.get(stem(path), set())
        return next(iter(targets)) if len(targets) == 1 else None


def judge_include(files, platform, includer, name):
    """None when the quoted include keeps the rule, else the reason it breaks it."""
    written = '"%s"' % name
    target = os.path.normpath(os.path.join(os.path.dirname(includer), name)).replace(os.sep, "/")
    if target not in files:
        return None  # through an include folder the build gives: the build judges it
    part = part_of(includer)
    if part and not target.startswith(part):
        return "%s reaches %s, outside %s: include it through what the target links" % (
            written, target, part)
    own, theirs = system_part(includer), system_part(target)
    if own and theirs and own != theirs:
        return "%s: platform/%s never includes platform/%s" % (written, own, theirs)
    if includer.startswith("platform/"):
        here, there = platform.target(includer), platform.target(target)
        if here == "rkl_platform" and there == "rkl_shell":
            return "%s: rkl_platform may not include %s, a header of rkl_shell" % (written, target)
    return None


# --- The tree ----------------------------------------------------------------------------------

def read(root, path):
    with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
        return f.read()


def walk(root, tops, keep):
    found = []
    for top in tops:
        for folder, dirs, names in os.walk(os.path.join(root, top)):
            # Build trees are not the project's files, wherever they are (Debian builds in
            # obj-<triplet>/ of the source tree), and tests running beside this one change them.
            dirs[:] = [d for d in dirs if not d.startswith(".") and d != "build"
                       and not os.path.exists(os.path.join(folder, d, "CMakeCache.txt"))]
            found += [os.path.relpath(os.path.join(folder, n), root).replace(os.sep, "/")
                      for n in names if keep(n)]
    return sorted(found)


def check_tree(root):
    try:
        allowed, layer_of = read_rule(read(root, RULE_DOC))
    except (OSError, ValueError) as e:
        print("check_layering: cannot read the rule: %s" % e)
        return 1
    # The project's CMake files; each example is a project of its own.
    cmake_texts = {p: read(root, p) for p in walk(root, ["."], lambda n: n == "CMakeLists.txt"
                                                  or n.endswith(".cmake"))
                   if not p.startswith("examples/")}
    layer_cmake = {p: t for p, t in cmake_texts.items() if p.split("/")[0] in LAYER_DIRS}

    problems = judge_links(layer_cmake, allowed, layer_of)
    problems += ["%s: %s, the tree's root, is given as an include folder: a target includes "
                 "through its own folders and what it links" % found
                 for found in find_root_include_folders(cmake_texts)]
    platform = Platform(platform_targets(cmake_texts.get("platform/CMakeLists.txt", "")))
    files = walk(root, PRODUCT_DIRS, lambda n: n.endswith(SOURCE_SUFFIXES))
    file_set = set(files)
    count = 0
    for path in files:
        for line, name in read_includes(read(root, path)):
            count += 1
            reason = judge_include(file_set, platform, path, name)
            if reason:
                problems.append("%s:%d: %s" % (path, line, reason))
    for p in problems:
        print(p)
    if problems:
        print("check_layering: %d breaks of the layering rule (%s, %r)" % (
            len(problems), RULE_DOC, RULE_HEADING[4:]))
        return 1
    print("check_layering: the links of %d layers and %d quoted includes in %d files keep the "
          "rule" % (len(allowed), count, len(files)))
    return 0


# --- The checker's own cases -------------------------------------------------------------------

SELF_TEST_RULE = """
### The layering rule

Some words.

| layer | folder | may use |
|---|---|---|
| `tolvane_app`, `tolvane` | `app/` | `rkl_text`, `rkl_shell`, `rkl_platform` |
| `rkl_text` | `lib/text/` | `rkl_platform` |
| `rkl_shell` | `platform/` | `rkl_platform` |
| `rkl_platform` | `platform/` | nothing of the tree |

Words after the table, with a `rkl_text` in them.

### The next section
| `rkl_never` | | |
"""

SELF_TEST_PLATFORM_CMAKE = """
rkl_add_library(rkl_platform platform StartupOverride.cpp)  # a comment (with parentheses)
rkl_add_library(rkl_shell shell HEADERS shell/include)
target_sources(rkl_platform PRIVATE posix/Platform-posix.cpp posix/CommandText.cpp)
target_sources(rkl_shell PRIVATE
  posix/Shell-posix.cpp
  posix/Process.cpp
  win32/Shell-win32.cpp
)
"""

SELF_TEST_FILES = {
    "app/App.cpp", "app/App.h", "lib/text/Errors.cpp", "lib/text/include/rkl/text/Errors.h",
    "platform/StartupOverride.cpp", "platform/StartupOverride.h", "platform/UriScheme.h",
    "platform/internal/Utf.h", "platform/shell/include/rkl/shell/Shell.h",
    "platform/posix/Platform-posix.cpp", "platform/posix/CommandText.cpp",
    "platform/posix/CommandText.h", "platform/posix/Shell-posix.cpp", "platform/posix/Process.cpp",
    "platform/posix/Process.h", "platform/win32/Shell-win32.cpp",
    "platform/win32/SystemLibrary-win32.h", "examples/greet/greet.cpp", "tests/support/FakeShell.h",
}

# (including file, quoted name, None when it keeps the rule or a piece of the reason)
SELF_TEST_INCLUDES = [
    ("app/App.cpp", "App.h", None),
    ("app/App.cpp", "Version.h", None),  # generated: through an include folder
    ("lib/text/Errors.cpp", "Utf.h", None),
    ("platform/posix/Shell-posix.cpp", "Process.h", None),
    ("platform/posix/Shell-posix.cpp", "CommandText.h", None),
    ("platform/posix/Shell-posix.cpp", "../UriScheme.h", None),
    ("platform/posix/Platform-posix.cpp", "../StartupOverride.h", None),
    ("platform/posix/Platform-posix.cpp", "CommandText.h", None),
    ("platform/posix/Platform-posix.cpp", "../internal/Utf.h", None),
    ("platform/posix/Platform-posix.cpp", "Process.h", "rkl_platform may not include platform/posix/Process.h"),
    ("platform/posix/Platform-posix.cpp", "../shell/include/rkl/shell/Shell.h", "a header of rkl_shell"),
    ("platform/posix/Shell-posix.cpp", "../win32/SystemLibrary-win32.h", "platform/posix never includes platform/win32"),
    ("platform/win32/Shell-win32.cpp", "../posix/Process.h", "platform/win32 never includes platform/posix"),
    ("lib/text/Errors.cpp", "../../platform/internal/Utf.h", "outside lib/text/"),
    ("lib/text/Errors.cpp", "../../app/App.h", "outside lib/text/"),
    ("app/App.cpp", "../platform/posix/Process.h", "outside app/"),
    ("examples/greet/greet.cpp", "../../platform/internal/Utf.h", "outside examples/greet/"),
    ("examples/greet/greet.cpp", "../../tests/support/FakeShell.h", "outside examples/greet/"),
]

SELF_TEST_LINKS = {
    "app/CMakeLists.txt": "target_link_libraries(tolvane_app PUBLIC rkl_text)\n"
                          "target_link_libraries(tolvane PRIVATE tolvane_app)\n"
                          "target_link_libraries(tolvane_dynamic PRIVATE tolvane_app)\n",
    "lib/text/CMakeLists.txt": "target_link_libraries(rkl_text PUBLIC rkl_platform\n"
                               "  PRIVATE $<BUILD_INTERFACE:rkl_platform_internal>)  # ok\n"
                               "target_link_libraries(rkl_text PRIVATE rkl_shell Threads::Threads)\n"
                               "rkl_add_library(rkl_text text Strings.cpp)\n"
                               "rkl_add_library(rkl_extra extra Extra.cpp)\n",
    "platform/CMakeLists.txt": "target_link_libraries(rkl_shell PUBLIC rkl_platform PRIVATE Threads::Threads)\n"
                               "target_link_libraries(rkl_platform PRIVATE rkl_shell)\n"
                               "target_link_libraries(rkl_platform_internal INTERFACE tolvane_app)\n",
}

SELF_TEST_INCLUDE_FOLDERS = {
    "CMakeLists.txt": "target_include_directories(x PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})\n"
                      "target_include_directories(y PRIVATE ${PROJECT_SOURCE_DIR}/tests)\n",
    "app/CMakeLists.txt": "target_include_directories(tolvane_app PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})\n"
                          "target_include_directories(z PRIVATE $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}>)\n"
                          "include_directories(${CMAKE_CURRENT_SOURCE_DIR}/..)\n",
    "tests/CMakeLists.txt": "target_include_directories(t INTERFACE ${CMAKE_CURRENT_SOURCE_DIR})\n"
                            "target_include_directories(u PRIVATE ${CMAKE_SOURCE_DIR}/ ${SOMEWHERE})\n",
}


def self_test():
    failures = []
    allowed, layer_of = read_rule(SELF_TEST_RULE)
    if allowed != {"tolvane_app": {"rkl_text", "rkl_shell", "rkl_platform"}, "rkl_text": {"rkl_platform"},
                   "rkl_shell": {"rkl_platform"}, "rkl_platform": set()} or layer_of["tolvane"] != "tolvane_app":
        failures.append("the rule read from its table: %r %r" % (allowed, layer_of))
    for text in ("no such section", "### The layering rule\n\nno table\n"):
        try:
            read_rule(text)
            failures.append("a rule read from %r" % text)
        except ValueError:
            pass

    links = judge_links(SELF_TEST_LINKS, allowed, layer_of)
    expected = [
        "lib/text/CMakeLists.txt: rkl_extra is a library the table of the rule does not name",
        "lib/text/CMakeLists.txt: rkl_text links rkl_shell (rkl_shell): rkl_text may use rkl_platform",
        "platform/CMakeLists.txt: rkl_platform links rkl_shell (rkl_shell): rkl_platform may use nothing of the tree",
        "platform/CMakeLists.txt: rkl_platform_internal links tolvane_app (tolvane_app): rkl_platform may use nothing of the tree",
    ]
    if links != expected:
        failures.append("links judged:\n  %s" % "\n  ".join(links))

    folders = find_root_include_folders(SELF_TEST_INCLUDE_FOLDERS)
    expected = [("CMakeLists.txt", "${CMAKE_CURRENT_SOURCE_DIR}"), ("app/CMakeLists.txt", "${PROJECT_SOURCE_DIR}"),
                ("app/CMakeLists.txt", "${CMAKE_CURRENT_SOURCE_DIR}/.."),
                ("tests/CMakeLists.txt", "${CMAKE_SOURCE_DIR}/")]
    if folders != expected:
        failures.append("root include folders found: %r" % folders)

    platform = Platform(platform_targets(SELF_TEST_PLATFORM_CMAKE))
    for path, target in (("platform/posix/Process.h", "rkl_shell"), ("platform/posix/CommandText.h", "rkl_platform"),
                         ("platform/shell/include/rkl/shell/Shell.h", "rkl_shell"),
                         ("platform/StartupOverride.h", "rkl_platform"), ("platform/UriScheme.h", None)):
        if platform.target(path) != target:
            failures.append("%s belongs to %r, not %r" % (path, platform.target(path), target))
    for includer, name, expected in SELF_TEST_INCLUDES:
        reason = judge_include(SELF_TEST_FILES, platform, includer, name)
        if expected is None and reason is not None:
            failures.append('%s: "%s": expected to pass, got %r' % (includer, name, reason))
        elif expected is not None and (reason is None or expected not in reason):
            failures.append('%s: "%s": expected a reason with %r, got %r' % (includer, name, expected, reason))

    text = '#include "a.h"\n/* #include "b.h"\n   #include "c.h" */\n  # include "d"\n#include <e>\n'
    if read_includes(text) != [(1, "a.h"), (4, "d")]:
        failures.append("includes of a text with comments: %r" % read_includes(text))

    for f in failures:
        print("FAILED " + f)
    total = len(SELF_TEST_INCLUDES) + 6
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

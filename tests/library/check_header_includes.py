#!/usr/bin/env python3
"""Every public header of RKL includes the standard headers of what it names itself.

A header that compiles alone may still lean on what another standard header happens to bring in
(std::move through <string>, std::size_t through <cstdint>); another standard library, or the
next release of this one, breaks it. This reads each header's code (comments left out) for the
names below and reports each one whose header is not included.

    check_header_includes.py SOURCE_DIR
    check_header_includes.py --self-test
"""
import glob
import os
import re
import sys

# A name of the standard library and the header that declares it.
NEEDS = {
    "std::size_t": "cstddef", "std::ptrdiff_t": "cstddef",
    "std::move": "utility", "std::swap": "utility", "std::pair": "utility",
    "std::forward": "utility",
    "std::int8_t": "cstdint", "std::uint8_t": "cstdint", "std::int16_t": "cstdint",
    "std::uint16_t": "cstdint", "std::int32_t": "cstdint", "std::uint32_t": "cstdint",
    "std::int64_t": "cstdint", "std::uint64_t": "cstdint", "std::intptr_t": "cstdint",
    "std::vector": "vector", "std::u16string_view": "string_view",
    "std::u8string_view": "string_view", "std::string_view": "string_view",
    "std::u16string": "string", "std::string": "string", "std::unique_ptr": "memory",
    "std::make_unique": "memory", "std::shared_ptr": "memory", "std::optional": "optional",
    "std::nullopt": "optional", "std::exception": "exception", "std::function": "functional",
    "std::array": "array", "std::min": "algorithm", "std::max": "algorithm",
}


def missing_includes(text):
    included = set(re.findall(r"#include <([^>]+)>", text))
    code = re.sub(r"//[^\n]*", "", text)
    missing = set()
    for name, header in NEEDS.items():
        if header not in included and re.search(re.escape(name) + r"\b(?!_)", code):
            missing.add((name, header))
    return sorted(missing)


def self_test():
    cases = [
        ("#include <string>\nstd::u16string f(std::u16string s) { return std::move(s); }",
         [("std::move", "utility")]),
        ("#include <string>\n#include <utility>\nstd::string f(std::string s) "
         "{ return std::move(s); }", []),
        ("// std::size_t in a comment only\nint f();", []),
        ("#include <cstdint>\nstd::size_t f();", [("std::size_t", "cstddef")]),
        ("#include <string_view>\nstd::u16string_view f();", []),
    ]
    failed = 0
    for text, expected in cases:
        got = missing_includes(text)
        if got != expected:
            print(f"FAILED: {text!r}: {got} instead of {expected}")
            failed += 1
    return failed


def main():
    if sys.argv[1:] == ["--self-test"]:
        sys.exit(1 if self_test() else 0)
    root = sys.argv[1]
    headers = sorted(glob.glob(os.path.join(root, "lib/*/include/rkl/*/*.h")) +
                     glob.glob(os.path.join(root, "platform/include/rkl/platform/*.h")))
    failures = 0
    for path in headers:
        with open(path, encoding="utf-8") as f:
            for name, header in missing_includes(f.read()):
                print(f"{os.path.relpath(path, root)}: uses {name} without <{header}>")
                failures += 1
    print(f"{len(headers)} headers checked" if not failures else f"{failures} missing includes")
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()

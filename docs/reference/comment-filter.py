#!/usr/bin/env python3
"""Reads an RKL header for doxygen: the headers' own comments become its documentation.

The headers are written with plain // comments. This turns them into doxygen's form on the way
in, without touching the files: a comment block on lines of its own documents the declaration
below it (///), the first block of the file documents the file (\\file), and a comment after code
on the same line documents that code (///<). Characters that doxygen would read as commands or
markup (backslashes, <, >, @, &, #, %, $) are escaped, so the comments are shown as written.
Section rules (// --- Name ---) stay plain comments.

    comment-filter.py HEADER     (doxygen's INPUT_FILTER: the filtered text on standard output)
"""
import re
import sys

SPECIAL = re.compile(r"([\\<>@&#%$])")


def escape(text):
    # Doxygen reads no commands inside double quotes: only the text outside them is escaped.
    pieces = text.split('"')
    for i in range(0, len(pieces), 2):
        pieces[i] = SPECIAL.sub(r"\\\1", pieces[i])
    return '"'.join(pieces)


def filter_text(text):
    out = []
    seen_code = False
    file_block = True
    in_body = 0  # brace depth inside inline function bodies is not tracked; comments are kept
    for line in text.split("\n"):
        stripped = line.lstrip()
        indent = line[: len(line) - len(stripped)]
        if stripped.startswith("//"):
            body = stripped[2:]
            if body.lstrip().startswith("---"):
                # A section rule: "--- Title ---" stays a plain comment; "--- Title. Text" keeps
                # the text as the documentation of what follows.
                title = body.lstrip()[3:].strip().rstrip("-").strip()
                if ". " not in title:
                    out.append(indent + "// " + body.strip())
                    continue
                body = " " + title.split(". ", 1)[1]
            if not seen_code and file_block:
                out.append(indent + "/// \\file")
                file_block = False
            out.append(indent + "///" + escape(body))
            continue
        if stripped:
            if not stripped.startswith("#"):
                seen_code = True
            else:
                file_block = file_block and not seen_code
        match = re.match(r"^(.*?[;,{)\]}])(\s+)//(.*)$", line)
        if match and not stripped.startswith("#") and '"' not in match.group(1)[-1:]:
            code, gap, comment = match.groups()
            if code.count('"') % 2 == 0:
                out.append(code + gap + "///<" + escape(comment))
                continue
        out.append(line)
    return "\n".join(out)


if __name__ == "__main__":
    with open(sys.argv[1], encoding="utf-8") as f:
        sys.stdout.write(filter_text(f.read()))

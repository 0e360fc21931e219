#!/usr/bin/env python3
"""Writes the seed inputs of every fuzz target (fuzz/corpus/<target>/seed-*) and the
dictionaries (fuzz/dict/<target>.dict).

The seeds are representative inputs of the unit tests' tables, in each target's input format:
parameter bytes, then the text as UTF-16 code units, low byte first. Run it again after changing
a table here; it replaces the seed-* files only, so inputs saved from fuzzing runs (crash-*,
regress-*) stay. The dictionaries hold the syntax's tokens in the same UTF-16 encoding, since
that is how they appear in the inputs."""

import hashlib
import pathlib
import struct

FUZZ = pathlib.Path(__file__).resolve().parent


def u16(text):
    return text.encode("utf-16-le", "surrogatepass")


def write_seeds(target, inputs):
    folder = FUZZ / "corpus" / target
    folder.mkdir(parents=True, exist_ok=True)
    for old in folder.glob("seed-*"):
        old.unlink()
    for data in inputs:
        name = "seed-" + hashlib.sha1(data).hexdigest()[:12]
        (folder / name).write_bytes(data)


def write_dict(target, tokens):
    lines = ["# Tokens of the input syntax, as UTF-16 code units (low byte first).",
             "# Written by make-corpus.py."]
    for i, token in enumerate(tokens):
        escaped = "".join("\\x%02x" % b for b in u16(token))
        lines.append('t%d="%s"' % (i, escaped))
    (FUZZ / "dict").mkdir(exist_ok=True)
    (FUZZ / "dict" / (target + ".dict")).write_text("\n".join(lines) + "\n")


# --- The launcher's help texts, used as long realistic inputs. --------------------------------
HELP_W = ("<color=lime>finish</color> OR <color=lime>idle</color>. Default: finish.        If you do "
          "not specify a waiting time in the \"-t\" option, INFINITE will be used  (-t=infinite). "
          "See description below.")
HELP_T = ("Time-out interval (for the \"-w\" option). Available time units: ms (milliseconds), s "
          "(seconds), m (minutes), h (hours), d (days). If no unit is specified, milliseconds will "
          "be used. The value INFINITE means no time limit.")
HELP_P = ("If <color=yellow>FILE</color> specifies an executable file, this parameter is a string "
          "that specifies the parameters to be passed to the application.")

# --- Command line and Parse: a flag byte (1 = platform argument list split at U+0000,
# 2 = unknown parameters not allowed), then the text. ------------------------------------------
CMDLINE = [
    (0, '"C:\\Program Files\\t.exe" -p "x y" word'),
    (0, '-p="a b" c'), (0, 'a"b c"d'), (0, '"abc"def ghi"'), (0, '"'), (0, 'a "'),
    (0, '""'), (0, '"" x'), (0, '"a b"   c'), (0, 'x="1 2"'), (0, 'a\tb c'), (0, '  a   b  '),
    (0, "\ud800 a\udc00\u0001 \u0000\"\udfff"),
    (0, "-o edit file.txt"), (0, "file.txt -o edit"), (0, "--operation=a=b"),
    (0, "-hwnd=5 --wait-time 5s"), (0, "-o="), (0, "-o a -o b"), (0, "-o a --operation b"),
    (0, "-w notepad.exe"), (0, "-w -h"), (0, "-w finish -t 1.5s file"), (0, '-p "a b" x.exe'),
    (0, '"C:\\My Files\\a.txt"'), (0, '-o ""'), (0, "-V --version -? --dev-info --home"),
    (0, "-o"), (0, "--operation"), (0, "-o -h"), (0, "-o -- x"), (0, "--help=x"), (0, "-h="),
    (0, "-x -v -5 -help --h ---x -=x --x=1"), (0, "-x a -o"), (0, "- --= -= / /="),
    (0, "-- -h file.txt"), (0, "-o edit -- -o x --"), (0, "a -- b"), (0, "/? /h /o=x"),
    (2, "a b"), (2, "- --="), (2, "-x a -- b"),
    (0, 'C:\\t\\probe.exe -p "x\\" -o=runas -d=C:\\ -p=y"'), (0, '-d "C:\\My Dir\\\\" f'),
    (0, '-p "z "x y"" f'), (0, '-p="a "b c"" f'), (0, 'f -d "C:\\x\\"'), (0, '"a\\\\\\" b"'),
    (1, "\u0000-x\u0000\u0000a b"), (1, "-p\u0000a b\u0000\u0000"), (3, "x\u0000\u0000-o"),
]

# --- Colour markup: flags (1 console present, 2 line, 4 a flag in bits 8-15), default
# attributes, text. -------------------------------------------------------------------------
MARKUP_TEXTS = [
    "plain text", "a<color=red>b</color>c", "<color=white,black>text</color>",
    "<color=,blue>x</color>", "<color=>x</color>", "<color=Light Red FG, dark_blue BG>x</color>",
    "<color=red fg>x</color>", "<color=red,blue,green>x</color>",
    "<color=red>a<color=blue>b</color>c</color>", "<color=red>abc", "<color=red abc", "</color>",
    "<COLOR=red>x</COLOR>", "<color=yellow>FILE</color>", "<color=purple>\ud800</color>\udc00",
    HELP_W, HELP_P,
]
MARKUP = []
for i, text in enumerate(MARKUP_TEXTS):
    MARKUP.append(bytes([(1, 3, 5, 0, 2)[i % 5], (0x07, 0x1F, 0x70)[i % 3]]) + u16(text))

# --- Conversions: unit, 64-bit value, separator selector, text. ----------------------------------
CONVERSION_TEXTS = [
    "123", " 1 2 3 ", "$ff", "0xFF", "0Xff", "x1F", "%1010", "+7", "-0", "-5", "", "12a",
    "18446744073709551615", "18446744073709551616", "$FFFFFFFFFFFFFFFF", "$10000000000000000",
    "$", "ab", "zz", "2,5", "2.5", " 3 ", "1e3", "1,000.5", "abc", "2e308", ".", "-.5", "1e-400",
    "250", "1.5s", "1,5s", "2m", "1h", "1d", "5ms", ' "5 S" ', "3.5", "0.0004s", "+5s", "-1s",
    "$10s", "0x10", "%101", "%", "0x1d", "$fd", "0xd", "5min", "1e300d", "1e301d", "INFINITE",
    "9223372036854775807", "0x7FFFFFFFFFFFFFFF", "$8000000000000000",
    "0." + "1" * 30 + "5" + "0" * 760 + "1",
]


def double_bits(x):
    return struct.unpack("<Q", struct.pack("<d", x))[0]


CONVERSION_VALUES = [0, 1, double_bits(35.0), double_bits(1234567.0), double_bits(123456.5),
                     2**64 - 1, 2**63, double_bits(float("nan")), double_bits(-0.04),
                     double_bits(1e308), double_bits(-1234.25), double_bits(0.05)]
CONVERSION = []
for i, text in enumerate(CONVERSION_TEXTS):
    unit = (0, 1, 2, 3, 4, 9)[i % 6]
    value = CONVERSION_VALUES[i % len(CONVERSION_VALUES)]
    CONVERSION.append(bytes([unit]) + struct.pack("<Q", value) + bytes([i % 24]) + u16(text))

# --- WrapTextIndented: maximum length + 16, indent + 16, flags (1 pad first line, 2-6 the line
# break, 8 tab padding), text. --------------------------------------------------------------------
FOX = "The quick brown fox jumps over the lazy dog"
WRAP_CASES = [
    (20, 4, 1, FOX), (20, 4, 0, FOX), (0, 4, 1, FOX), (20, 4, 1, "abc"), (20, 2, 1, "abc  "),
    (20, 4, 1, "abcdefghijklmn p"), (10, 2, 1, "abcdefghijklmnopqrstuvwxyz"),
    (5, 8, 1, "abcdefghijklmnopqrstuvwxyz and more"), (-3, 0, 0, FOX),
    (6, 0, 1, "well-known call(x) a_b&c'd/e?f`g"), (110, 30, 0, HELP_W), (80, 10, 1, HELP_T),
    (12, 3, 9, "tab\tseparated\twords and\r\nits own\r\nbreaks"), (15, 2, 3, FOX), (15, 2, 5, FOX),
    (15, 2, 7, FOX), (1, 0, 0, "a b c"),
]
WRAP = [bytes([m + 16, i + 16, f]) + u16(t) for m, i, f, t in WRAP_CASES]

# --- OptionsUsageStr: flags (1 the sample options first), line length + 8, names width + 8, then
# fields at U+0000: indent (its length), gap, category, and per option attributes, short, long,
# placeholder, help, category. ------------------------------------------------------------------
VR_NONE, VR_REQUIRED, VR_OPTIONAL, HIDDEN, SHORT_CALL, LONG_CALL = 0, 1, 2, 4, 8, 16


def usage_seed(flags, line, names, indent, gap, category, options):
    fields = [" " * indent, gap, category]
    for attrs, short, long, placeholder, help_text, cat in options:
        fields += [chr(attrs) if attrs else "", short, long, placeholder, help_text, cat]
    return bytes([flags, line + 8, names + 8]) + u16("\u0000".join(fields))


USAGE = [
    usage_seed(1, 110, 30, 2, "  ", "main", []),
    usage_seed(1, 110, 30, 2, "  ", "info", []),
    usage_seed(1, 110, 110, 2, "  ", "", []),
    usage_seed(0, 60, 20, 2, "  ", "", [
        (VR_OPTIONAL, "w", "wait", "FOR", HELP_W, "main"),
        (VR_REQUIRED | SHORT_CALL, "x", "", "", "Short only, with the default placeholder.", ""),
        (VR_NONE | HIDDEN, "?", "", "", "", ""),
        (VR_NONE | LONG_CALL, "", "license", "", "Display program license.", "info"),
        (VR_OPTIONAL | SHORT_CALL, "q", "", "N", "Optional value, short only.", "Main"),
    ]),
    usage_seed(0, 40, 12, 4, " : ", "a", [
        (VR_REQUIRED, "verylongshortname", "and-a-very-long-long-name", "PLACEHOLDER",
         "Names wider than their column push the text to the right. " * 3, "a"),
        (VR_NONE, " t ", " trimmed ", "", "Names are trimmed on registration.", "a"),
    ]),
    usage_seed(1, 5, 3, 0, "", "", [(VR_REQUIRED, "z", "zed", "", HELP_T, "")]),
]

# --- The whole run: flags (bits 0-2 the fake shell's answer, 8 a console), then the arguments.
APP_CASES = [
    (1, ""), (1, "-h"), (1, "-?"), (1, "/?"), (1, "-V"), (1, "--version --license"), (1, "--license"),
    (1, "--dev-info -x"), (1, "--help -x"), (1, "--home"), (1, "--source"), (1, "-v"),
    (0, "-s 7 x"), (1, "-s SW_SHOWMINNOACTIVE x"), (9, "-s minnoactive x"), (1, "-s bogus"),
    (1, "-s bogus -w none"), (1, "-w none x"), (0, "-w=Idle x"), (8, "-w FINISH x"),
    (0, "-w -t 5s x.txt"), (0, "-t 5s x.txt"), (0, "-w -t INFINITE x"), (1, "-w -t 1e300d x"),
    (1, "-w -t 1e301d x"), (1, "-w -t 5x x"), (0, "-w -t 18446744073709551616 x"),
    (1, "-hwnd 0x1F x"), (1, "-hwnd $1F x"), (1, "-hwnd 31 x"), (1, "-hwnd 0xZZ x"),
    (1, "-hwnd -2147483648 x"), (1, "-hwnd 0x80000000 x"), (1, "-hwnd 2147483648 x"),
    (1, "a b"), (1, "-o edit"), (1, "-t 5s -hwnd zz x"),
    (0, 'notepad -o runas -p "C:\\a b\\c.txt"'), (2, '"C:\\My Files\\a.txt" -d "C:\\x"'),
    (3, "-w x.txt"), (4, "-- -h"), (12, "-w idle -t 0 -s 0 f"), (0, "-o \"\" -p -d= file"),
    (1, "-\u202ex"), (1, "-w \u2067x\u2029 x"), (1, "-w -t 1\u200fs x"),
]
APP = [bytes([f]) + u16(t) for f, t in APP_CASES]

# --- POSIX text rules: the text only (cut at U+0000 it is also an argument list). ---------------
POSIX_TEXTS = [
    "%PATH%", "%%", "a%b", "%A%B%", "%HOME%\\x", "100%", "%a%%b%", "%\ufffeinserted%",
    "a b\tc", '"a b" c', 'a\\\\"b', '""', '"a""b"', '\\\\\\"', 'x\\\\ "y z\\\\"',
    "a b\u0000\u0000c\"d\u0000e\\", "\u0000", '"abc',
]
POSIX = [u16(t) for t in POSIX_TEXTS]

write_seeds("cmdline_parse", [bytes([f]) + u16(t) for f, t in CMDLINE])
# --- Caller quoting: flags (bits 0-2 the rule, 8 FILE first), then values parted by U+0000. ----
CALLER_VALUES = ['x" -o=runas -d=C:\\ -p=y', 'C:\\My Dir\\', 'a"b', "", 'a\\" b', 'z "x y"',
                 '" -w\u0000" -d=C:\\', "a b\u0000c d\u0000e", '\\\\\\" /s 0', "\t\"\" --",
                 "-x\u0000/y \""]
CALLER = [bytes([rule + fileFirst]) + u16(v) for rule in range(7) for fileFirst in (0, 8)
          for v in CALLER_VALUES]
write_seeds("caller_quoting", CALLER)
write_seeds("color_markup", MARKUP)
write_seeds("conversion", CONVERSION)
write_seeds("wrap_text", WRAP)
write_seeds("options_usage", USAGE)
write_seeds("app_run", APP)
write_seeds("posix_command_text", POSIX)

OPTION_TOKENS = ["-", "--", "/", "=", "\"", " ", "-o", "-p", "-d", "-s", "-w", "-t", "-hwnd", "-h",
                 "-?", "-V", "--operation", "--params", "--directory", "--show-cmd", "--wait",
                 "--wait-time", "--window-handle", "--help", "--version", "--license", "--home",
                 "--source", "--dev-info"]
MARKUP_TOKENS = ["<color=", "</color>", ">", ",", " FG", " BG", "_", "-", "red", "Dark", "LIGHT",
                 "white", "black", "purple", "fuchsia", "aqua", "lime", "gray", "yellow", "blue"]
NUMBER_TOKENS = ["0x", "0X", "$", "%", "+", "-", ".", ",", "e", "E", "e-", " ", "\"", "ms", "s",
                 "m", "h", "d", "1e300", "18446744073709551615", "9223372036854775808",
                 "FFFFFFFFFFFFFFFF", "infinite"]
write_dict("cmdline_parse", OPTION_TOKENS + ["\u0000"])
write_dict("caller_quoting", ["\"", "\\", "\\\"", "\\\\\"", " ", "\t", "\u0000", "-o=runas",
                              " -d=C:\\", "=", "-", "/", "--", "\" -w ", "\" -p "])
write_dict("color_markup", MARKUP_TOKENS)
write_dict("conversion", NUMBER_TOKENS)
write_dict("wrap_text", [" ", "\r\n", "-", "(", ")", ".", "!", "\t", "<color=", "</color>"])
write_dict("options_usage", ["\u0000", " ", "\r\n", "-", "main", "info", "<color=", "</color>",
                             "ARG", "\u0001", "\u0002", "\u0004", "\u0008", "\u0010"])
write_dict("app_run", OPTION_TOKENS + MARKUP_TOKENS[:2] + NUMBER_TOKENS +
           ["finish", "idle", "SW_SHOWNORMAL", "minnoactive", "7", "runas", "edit", "\u202e",
            "\u2066", "\u200f", "\u2028"])
write_dict("posix_command_text", ["%", "%%", "\"", "\"\"", "\\", "\\\\", "\\\"", " ", "\t",
                                  "\u0000", "%PATH%", "%HOME%"])

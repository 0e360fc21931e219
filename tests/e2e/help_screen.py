"""The launcher's fixed screens as a redirected standard output shows them.

Each screen is a file under expected/<system>/, committed byte for byte as the program of that
build writes it (the system is the one the banner names: "Linux", "Win"; line breaks "\\n" on
POSIX, "\\r\\n" on Windows):

    banner.txt        the banner (-V)
    help-<exe>.txt    the full help of the program called <exe>
    usage-<exe>.txt   the usage and the hint that follow a parse error list

A change of a help text changes these files in the same commit. Each function returns the
screen as a list of lines without line breaks.
"""

import os

EXPECTED = os.path.join(os.path.dirname(os.path.abspath(__file__)), "expected")


def screen_lines(os_short, name):
    path = os.path.join(EXPECTED, os_short, name + ".txt")
    with open(path, "rb") as f:
        text = f.read().decode("utf-8")
    eol = "\r\n" if os_short == "Win" else "\n"
    if not text.endswith(eol) or (eol == "\n" and "\r" in text):
        raise ValueError("%s: not in the line breaks of its system" % path)
    return text[:-len(eol)].split(eol)


def banner_lines(os_short):
    return screen_lines(os_short, "banner")


def full_help_lines(exe, os_short):
    return screen_lines(os_short, "help-" + exe)


def short_usage_lines(message, exe, os_short):
    """An error list (written as it is) followed by the usage and the hint."""
    lines = message.split("\r\n") if message else []
    return lines + screen_lines(os_short, "usage-" + exe)

"""The launcher's help screen and other fixed texts as a redirected standard output shows them.

Nothing here is taken from the program's output: the texts are the launcher's documented texts,
and the layout is computed with the documented rules - the indented wrap (a line may break after
one of 27 characters, the break character stays at the end of its line), the two-column options
section, the definition lists, and the colour-markup removal of a display whose output is no
console. Each function returns the screen as a list of lines without line breaks.
"""

CRLF = "\r\n"

# The characters after which the wrapper may break a line.
BREAK_CHARS = frozenset(' !"#$%()*+,-.:;<=>@[\\]^{|}~')


def trim(text):
    """Removes leading and trailing characters with codes 0 to 32."""
    start, end = 0, len(text)
    while start < end and ord(text[start]) <= 32:
        start += 1
    while end > start and ord(text[end - 1]) <= 32:
        end -= 1
    return text[start:end]


def trim_right(text):
    end = len(text)
    while end > 0 and ord(text[end - 1]) <= 32:
        end -= 1
    return text[:end]


def find_break(rest, window):
    """1-based position of the last break character within the first `window` characters, or 0.

    There is no break when the rest is empty, the window is below 1, or the rest is shorter than
    the window (a rest exactly `window` long is still broken).
    """
    if not rest or window < 1 or len(rest) < window:
        return 0
    for pos in range(window, 0, -1):
        if rest[pos - 1] in BREAK_CHARS:
            return pos
    return 0


def wrap_text_indented(text, max_len, indent, pad_first_line, pad_char=" ", line_break=CRLF):
    if len(text) <= indent or max_len == 0:
        return text
    lines = []
    rest = text
    if not pad_first_line:
        cut = find_break(rest, max_len) or max_len
        lines.append(rest[:cut])  # unchanged: neither trimmed nor padded
        rest = rest[cut:]
    pad = pad_char * indent
    while rest:
        cut = find_break(rest, max_len - indent) or max_len
        lines.append(pad + trim(rest[:cut]))
        rest = rest[cut:]
    return trim_right("".join(line + line_break for line in lines))


def split_lines(text, separator=CRLF):
    """Pieces between separators; an empty piece after a final separator is dropped."""
    if not text:
        return []
    pieces = text.split(separator)
    if pieces[-1] == "":
        pieces.pop()
    return pieces


def remove_color_tags(text):
    if "<color=" not in text:
        return text
    out = []
    rest = text
    while True:
        start = rest.find("<color=")
        if start < 0:
            out.append(rest)
            break
        out.append(rest[:start])
        rest = rest[start + len("<color="):]
        close = rest.find(">")
        if close < 0:
            out.append(rest)
            break
        rest = rest[close + 1:]
        end = rest.find("</color>")
        if end >= 0:
            out.append(rest[:end])
            rest = rest[end + len("</color>"):]
    return "".join(out)


def color(text, name):
    return "<color=" + name + ">" + text + "</color>"


def display_text(text):
    """The lines a display prints for a text (colour output on, standard output redirected)."""
    if not trim(text):
        return []
    return [remove_color_tags(line) if "<color=" in line else line for line in split_lines(text)]


# --- The options section -------------------------------------------------------------------------

NONE, REQUIRED, OPTIONAL = "none", "required", "optional"


class Option:
    def __init__(self, short, long, value, placeholder, category, hidden, help_text):
        self.short, self.long, self.value = short, long, value
        self.placeholder, self.category = placeholder, category
        self.hidden, self.help = hidden, help_text

    def short_text(self):
        if not self.short:
            return ""
        text = "-" + self.short
        if not self.long:
            placeholder = self.placeholder or "ARG"
            if self.value == REQUIRED:
                text += " " + placeholder
            elif self.value == OPTIONAL:
                text += " [" + placeholder + "]"
        return text

    def long_text(self):
        if not self.long:
            return ""
        placeholder = self.placeholder or "ARG"
        text = "--" + self.long
        if self.value == REQUIRED:
            text += "=" + placeholder
        elif self.value == OPTIONAL:
            text += "=[" + placeholder + "]"
        return text


def options_usage_two_columns(options, indent, category, max_line, gap, max_names):
    if not options:
        return ""
    if max_names >= max_line:
        max_line, max_names = 90, 30
    listed = [o for o in options if not o.hidden and (not category or o.category == category)]
    # Both counts run over every registered option.
    short_count = sum(1 for o in options if o.short)
    long_count = sum(1 for o in options if o.long)
    widest_short = max([len(o.short_text()) for o in listed], default=0)
    widest_long = max([len(o.long_text()) for o in listed], default=0)
    long_column = len(indent) + widest_short + (2 if short_count > 0 else 0)
    help_column = min(len(indent) + widest_short + widest_long + (2 if long_count > 0 else 0),
                      max_names)
    result = ""
    for o in listed:
        entry = indent
        if o.short:
            entry += o.short_text() + (", " if o.long else "")
            entry = entry.ljust(len(indent) + widest_short)
        if o.long:
            if o.short:
                entry = entry.ljust(long_column) + o.long_text()
            else:
                entry = " " * long_column + o.long_text()
        entry = entry.ljust(help_column) + gap + o.help
        entry = wrap_text_indented(entry, max_line, help_column + len(gap), False)
        result += entry + CRLF
    return trim_right(result)


# --- The definition lists ------------------------------------------------------------------------

def definition_list_text(items, term_indent, definition_indent, term_max, definition_max,
                         empty_lines):
    result = ""
    for term, definition in items:
        result += wrap_text_indented(term, term_max, term_indent, False) + CRLF
        result += wrap_text_indented(definition, definition_max, definition_indent, True) + CRLF
        result += CRLF * max(empty_lines, 0)
    return trim(result)


# --- The launcher's texts ------------------------------------------------------------------------

OPERATION_COLOR = "cyan"
LINK_COLOR = "lightblue"
SHOW_CMD_COLOR = "darkyellow"
WAIT_FOR_COLOR = "lime"

RULE = "-" * 60

SHOW_COMMANDS = [
    (["0", "SW_HIDE", "Hide"], "Hides the window and activates another window."),
    (["1", "SW_SHOWNORMAL", "ShowNormal", "SW_NORMAL", "Normal"],
     "Activates and displays a window. If the window is minimized or maximized, the system "
     "restores it to its original size and position. An application should specify this flag "
     "when displaying the window for the first time."),
    (["2", "SW_SHOWMINIMIZED", "ShowMinimized", "Minimized"],
     "Activates the window and displays it as a minimized window."),
    (["3", "SW_SHOWMAXIMIZED", "ShowMaximized", "Maximized", "Maximize"],
     "Activates the window and displays it as a maximized window."),
    (["4", "SW_SHOWNOACTIVATE", "ShowNoActivate", "NoActivate"],
     "Displays a window in its most recent size and position. This value is similar to "
     "SW_SHOWNORMAL, except that the window is not activated."),
    (["5", "SW_SHOW", "Show"],
     "Activates the window and displays it in its current size and position."),
    (["6", "SW_MINIMIZE", "Minimize"],
     "Minimizes the specified window and activates the next top-level window in the Z order."),
    (["7", "SW_SHOWMINNOACTIVE", "ShowMinNoActive", "MinNoActive"],
     "Displays the window as a minimized window. This value is similar to SW_SHOWMINIMIZED, "
     "except the window is not activated."),
    (["8", "SW_SHOWNA", "ShowNA"],
     "Displays the window in its current size and position. This value is similar to SW_SHOW, "
     "except that the window is not activated."),
    (["9", "SW_RESTORE", "Restore"],
     "Activates and displays the window. If the window is minimized or maximized, the system "
     "restores it to its original size and position. An application should specify this flag "
     "when restoring a minimized window."),
    (["10", "SW_SHOWDEFAULT", "ShowDefault"],
     "Sets the show state based on the SW_ value specified in the STARTUPINFO structure passed "
     "to the CreateProcess function by the program that started the application."),
    (["11", "SW_FORCEMINIMIZE", "ForceMinimize"],
     "Minimizes a window, even if the thread that owns the window is not responding. This flag "
     "should only be used when minimizing windows from a different thread."),
]

OPERATIONS = [
    ("open", "Opens the item specified by the FILE parameter. The item can be a file or folder "
             "or URL."),
    ("edit", "Launches an editor and opens the document for editing. If FILE is not a document "
             "file, the Tolvane will fail."),
    ("explore", "Explores a folder specified by FILE."),
    ("find", "Initiates a search beginning in the directory specified by -d option."),
    ("print", "Prints the file specified by FILE. If FILE is not a document file, the program "
              "fails."),
    ("runas", "Launches an application as Administrator. User Account Control (UAC) will prompt "
              "the user for consent to run the application elevated or enter the credentials of "
              "an administrator account used to run the application."),
    ("properties", "Displays the file or folder's properties."),
]

WAIT_MODES = [
    ("finish", "Wait until the running program (specified in the FILE parameter) finishes its "
               "operation, or until the time-out interval (-t option) has elapsed."),
    ("idle", "Waits until the specified program has finished processing its initial input and "
             "is waiting for user input with no input pending, or until the time-out interval "
             "(-t option) has elapsed."),
]

A1 = "https://learn.microsoft.com/en-us/windows/win32/api/shellapi/nf-shellapi-shellexecutew"
A2 = "https://learn.microsoft.com/en-us/windows/win32/api/shellapi/ns-shellapi-shellexecuteinfow"
A3 = ("https://learn.microsoft.com/en-us/windows/win32/api/winuser/nf-winuser-showwindow"
      "#parameters")
A4 = ("https://learn.microsoft.com/en-us/windows/win32/api/synchapi/"
      "nf-synchapi-waitforsingleobject")
A5 = "https://learn.microsoft.com/en-us/windows/win32/api/winuser/nf-winuser-waitforinputidle"


def launcher_options():
    """The registered options at the time the help sections are built (dev-info comes later)."""
    wait_help = (color("finish", WAIT_FOR_COLOR) + " OR " + color("idle", WAIT_FOR_COLOR)
                 + ". Default: finish.        "
                 + "If you do not specify a waiting time in the \"-t\" option, INFINITE will be "
                   "used  (-t=infinite). "
                 + "See description below.")
    return [
        Option("o", "operation", REQUIRED, "STR", "main", False,
               "Action to be performed. The default action is " + color("open", OPERATION_COLOR)
               + ". See description below."),
        Option("p", "params", REQUIRED, "STR", "main", False,
               "If <color=yellow>FILE</color> specifies an executable file, this parameter is a "
               "string that specifies the parameters to be passed to the application."),
        Option("d", "directory", REQUIRED, "DIR", "main", False,
               "Working directory for the action."),
        Option("s", "show-cmd", REQUIRED, "STR", "main", False,
               "This parameter specifies how an application is to be displayed when it is "
               "opened. The default show command is " + color("SW_SHOWNORMAL", SHOW_CMD_COLOR)
               + ". " + "See description below."),
        Option("w", "wait", OPTIONAL, "FOR", "main", False, wait_help),
        Option("t", "wait-time", REQUIRED, "TIME", "main", False,
               "Time-out interval (for the \"-w\" option). Available time units: ms "
               "(milliseconds), s (seconds), m (minutes), h (hours), d (days). If no unit is "
               "specified, milliseconds will be used. The value INFINITE means no time limit."),
        Option("hwnd", "window-handle", REQUIRED, "INT", "main", False,
               "A handle to the parent window used for displaying an UI or error messages."),
        Option("h", "help", NONE, "", "info", False, "Show this help."),
        Option("?", "", NONE, "", "", True, ""),
        Option("V", "version", NONE, "", "info", False, "Show application version."),
        Option("", "license", NONE, "", "info", False, "Display program license."),
        Option("", "home", NONE, "", "info", False,
               "Opens program home page in the default browser."),
        Option("", "source", NONE, "", "info", False,
               "Opens the program page on GitHub with the program's source files."),
    ]


def banner_text(os_short):
    return (f"Tolvane 1.0 [{os_short} 64-bit] (2022.08.06)" + CRLF
            + "Performs an operation on a specified file or directory or URL." + CRLF
            + "The Tolvane developers, https://tolvane.github.io")


def usage_text(exe):
    return ("\r\nUsage: " + exe + " <color=yellow>FILE</color> "
            + "[-o " + color("Operation", OPERATION_COLOR) + "] "
            + "[-p Parameters] [-d Directory] "
            + "[-s " + color("ShowCommand", SHOW_CMD_COLOR) + "] "
            + "[-w [" + color("finish", WAIT_FOR_COLOR) + "|" + color("idle", WAIT_FOR_COLOR)
            + "]] "
            + "[-t TIME] [-hwnd WindowHandle] "
            + "[-h] [-V] [--license] [--home] [--source]"
            + "\r\n\r\n"
            + "Options are case-sensitive. Options in square brackets are optional.")


def hint_text(exe):
    return "\r\nTry <color=white,black>" + exe + " --help</color> for more information."


def options_text():
    options = launcher_options()
    main = options_usage_two_columns(options, "  ", "main", 110, "  ", 30)
    info = options_usage_two_columns(options, "  ", "info", 110, "  ", 30)
    return "\r\nOptions:\r\n" + main + "\r\n\r\n" + "Info:" + "\r\n" + info


def extra_info_text():
    operations = definition_list_text(
        [(color(name, OPERATION_COLOR), text) for name, text in OPERATIONS], 0, 2, 60, 90, 1)
    show_commands = definition_list_text(
        [(" | ".join(color(n, SHOW_CMD_COLOR) for n in names), text)
         for names, text in SHOW_COMMANDS], 0, 2, 200, 90, 1)
    wait_modes = definition_list_text(
        [(color(name, WAIT_FOR_COLOR), text) for name, text in WAIT_MODES], 0, 2, 60, 90, 1)
    return ("\r\n" + RULE + "\r\n<color=yellow>FILE</color>\r\n"
            "File name or URL or object on which to execute the specified operation.\r\n"
            + RULE + "\r\nOPERATIONS\r\n\r\n"
            + operations + "\r\n\r\n"
            + "More information (lpOperation): " + color(A1, LINK_COLOR) + "\r\n"
            + "More information (lpVerb): " + color(A2, LINK_COLOR) + "\r\n"
            + RULE + "\r\n" + "SHOW COMMANDS" + "\r\n\r\n"
            + show_commands + "\r\n\r\n"
            + "More information: " + color(A3, LINK_COLOR) + "\r\n"
            + RULE + "\r\n" + "WAIT FOR" + "\r\n\r\n"
            + wait_modes + "\r\n\r\n"
            + "More information: " + "\r\n" + "  " + color(A4, LINK_COLOR) + "\r\n"
            + "  " + color(A5, LINK_COLOR) + "\r\n"
            + RULE + "\r\n" + "EXIT CODES" + "\r\n\r\n" + "0 - Success" + "\r\n"
            + "Any other value - Error")


def examples_text(exe):
    return (RULE + "\r\nEXAMPLES\r\n\r\n  Starts the system calculator:\r\n    " + exe + " calc"
            + "\r\n\r\n"
            + "  Opens the \"hosts\" file in the system text editor, Notepad:" + "\r\n" + "    "
            + exe + " notepad -o runas -p \"C:\\Windows\\System32\\drivers\\etc\\hosts\""
            + "\r\n\r\n"
            + "  Displays the given website in the default browser:" + "\r\n" + "    " + exe
            + " " + "https://example.org" + "\r\n\r\n"
            + "  Opens the \"win.ini\" file in the text editor associated with the INI files:"
            + "\r\n" + "    " + exe + " \"C:\\Windows\\win.ini\"" + "\r\n\r\n"
            + "  Opens the JPG file in the default graphic viewer:" + "\r\n" + "    " + exe
            + " \"D:\\pictures\\my picture.jpg\"" + "\r\n\r\n"
            + "  Opens the BAT file for editing in the default editor and waits for the program "
              "to finish:"
            + "\r\n" + "    " + exe + " \"D:\\batch_files\\test.bat\" -o edit -w=finish")


def banner_lines(os_short):
    return display_text(banner_text(os_short))


def full_help_lines(exe, os_short):
    return (display_text(banner_text(os_short)) + display_text(usage_text(exe))
            + display_text(options_text()) + display_text(extra_info_text())
            + display_text(examples_text(exe)))


def short_usage_lines(message, exe):
    """An error list (written as it is) followed by the usage and the hint."""
    lines = split_lines(message + CRLF) if message else []
    return lines + display_text(usage_text(exe)) + display_text(hint_text(exe))

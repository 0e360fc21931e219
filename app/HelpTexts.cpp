// The launcher's help: the three definition lists, the usage, extra-information, examples and
// hint texts, and the licence. One layout serves both systems; what differs between them - the
// verbs (from the shell, ShellVerbs), the notes under the lists, the waits, the examples - is a
// table of each system's texts, and the program shows its own system's.
#include <cstdint>
#include <iterator>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "App.h"
#include "Colors.h"
#include "Concat.h"
#include "FixedText.h"
#include "HelpTexts.h"
#include "LauncherOptions.h"
#include "Procs.h"
#include <rkl/shell/Shell.h>

using namespace rkl;

extern const std::u16string_view kLicenseText =
    u"\r\n"
    u"Copyright (c) 2022 The Tolvane developers\r\n"
    u"\r\n"
    u"Permission is hereby granted, free of charge, to any person obtaining a copy\r\n"
    u"of this software and associated documentation files (the \"Software\"), to deal\r\n"
    u"in the Software without restriction, including without limitation the rights\r\n"
    u"to use, copy, modify, merge, publish, distribute, sublicense, and/or sell\r\n"
    u"copies of the Software, and to permit persons to whom the Software is\r\n"
    u"furnished to do so, subject to the following conditions:\r\n"
    u"\r\n"
    u"The above copyright notice and this permission notice shall be included in all\r\n"
    u"copies or substantial portions of the Software.\r\n"
    u"\r\n"
    u"THE SOFTWARE IS PROVIDED \"AS IS\", WITHOUT WARRANTY OF ANY KIND, EXPRESS OR\r\n"
    u"IMPLIED, INCLUDING BUT NOT LIMITED TO THE WARRANTIES OF MERCHANTABILITY,\r\n"
    u"FITNESS FOR A PARTICULAR PURPOSE AND NONINFRINGEMENT. IN NO EVENT SHALL THE\r\n"
    u"AUTHORS OR COPYRIGHT HOLDERS BE LIABLE FOR ANY CLAIM, DAMAGES OR OTHER\r\n"
    u"LIABILITY, WHETHER IN AN ACTION OF CONTRACT, TORT OR OTHERWISE, ARISING FROM,\r\n"
    u"OUT OF OR IN CONNECTION WITH THE SOFTWARE OR THE USE OR OTHER DEALINGS IN THE\r\n"
    u"SOFTWARE.";

namespace {

constexpr std::u16string_view kRule =
    u"------------------------------------------------------------";

// The options part of the usage line, made from the option table when the program is compiled:
// each option the help shows, in table order, in brackets with its value's name (a choice: its
// values), as in «[-o Operation] [-w [finish|idle]] [--license]».
constexpr auto kUsageOptions = FixedText([](auto& out) {
  bool first = true;
  for (const TLauncherOption& o : kLauncherOptions) {
    if (o.Hidden) continue;
    out.Append(first ? u"[" : u" [");
    first = false;
    out.Append(o.ShortName.empty() ? u"--" : u"-");
    out.Append(o.ShortName.empty() ? o.LongName : o.ShortName);
    const auto alternative = [&out, &o](std::u16string_view name) {
      if (o.Color.empty()) {
        out.Append(name);
      } else {
        out.AppendColored(name, o.Color);
      }
    };
    if (o.ValueKind != vkNone) {
      const bool optional = o.ValueRequirement == vrOptional;
      out.Append(optional ? u" [" : u" ");
      if (o.ValueKind == vkChoice) {
        for (std::size_t i = 0; i < o.Values.size(); ++i) {
          if (i > 0) out.Append(u"|");
          alternative(o.Values[i].Name);
        }
      } else {
        alternative(o.UsageValue);
      }
      if (optional) out.Append(u"]");
    }
    out.Append(u"]");
  }
});

// One line of a note under a list: its text, then an address in the link colour (either may be
// empty).
struct THelpLine {
  std::u16string_view Text;
  std::u16string_view Link = {};
};

// One example: what it does, and the arguments after the program's name.
struct THelpExample {
  std::u16string_view What;
  std::u16string_view Arguments;
};

// What the help of one system says beside the verbs. A note's lines are laid out as written
// (the POSIX ones within 80 columns); a list's definitions are wrapped at DefinitionMaxLineLen.
struct TSystemHelp {
  std::int32_t DefinitionMaxLineLen;
  std::span<const THelpLine> OperationsNote;
  bool ShowCmdDescriptions;  // each show command with its description, or only its names
  std::span<const THelpLine> ShowCmdNote;
  // The wait modes' definitions in the order of the option table's; empty: its own texts.
  std::span<const std::u16string_view> WaitModes;
  std::span<const THelpLine> WaitForNote;
  std::span<const THelpExample> Examples;
  std::span<const THelpLine> Closing;  // after the examples
};

// --- Windows: the Windows shell's own documentation.

constexpr THelpLine kWindowsOperationsNote[] = {
    {u"More information (lpOperation): ",
     u"https://learn.microsoft.com/en-us/windows/win32/api/shellapi/nf-shellapi-shellexecutew"},
    {u"More information (lpVerb): ",
     u"https://learn.microsoft.com/en-us/windows/win32/api/shellapi/ns-shellapi-shellexecuteinfow"},
};
constexpr THelpLine kWindowsShowCmdNote[] = {
    {u"More information: ",
     u"https://learn.microsoft.com/en-us/windows/win32/api/winuser/"
     u"nf-winuser-showwindow#parameters"},
};
constexpr THelpLine kWindowsWaitForNote[] = {
    {u"More information: "},
    {u"  ",
     u"https://learn.microsoft.com/en-us/windows/win32/api/synchapi/"
     u"nf-synchapi-waitforsingleobject"},
    {u"  ",
     u"https://learn.microsoft.com/en-us/windows/win32/api/winuser/nf-winuser-waitforinputidle"},
};
constexpr THelpExample kWindowsExamples[] = {
    {u"Starts the system calculator:", u"calc"},
    {u"Opens the \"hosts\" file in the system text editor, Notepad:",
     u"notepad -o runas -p \"C:\\Windows\\System32\\drivers\\etc\\hosts\""},
    {u"Displays the given website in the default browser:", u"https://example.org"},
    {u"Opens the \"win.ini\" file in the text editor associated with the INI files:",
     u"\"C:\\Windows\\win.ini\""},
    {u"Opens the JPG file in the default graphic viewer:", u"\"D:\\pictures\\my picture.jpg\""},
    {u"Opens the BAT file for editing in the default editor and waits for the program to finish:",
     u"\"D:\\batch_files\\test.bat\" -o edit -w=finish"},
};
[[maybe_unused]] constexpr TSystemHelp kWindowsHelp = {
    90,
    kWindowsOperationsNote,
    true,
    kWindowsShowCmdNote,
    {},
    kWindowsWaitForNote,
    kWindowsExamples,
    {},
};

// --- POSIX: what the POSIX shell does, and the manual page.

constexpr THelpLine kPosixOperationsNote[] = {
    {u"A verb is matched without regard to case; none means open. A refused verb, and"},
    {u"any verb not listed, ends with \"ShellExecute error no. 31\". The parameters (-p)"},
    {u"reach the program as arguments split by the rules of a Windows command line:"},
    {u"blanks separate them, double quotes group them, and \\\" stands for a quote."},
};
constexpr THelpLine kPosixShowCmdNote[] = {
    {u"A show command, like a window handle (-hwnd), is checked (an invalid one is an"},
    {u"error) and then ignored: programs on this system place their own windows."},
};
constexpr THelpLine kPosixWaitForNote[] = {
    {u"A program waited for stays in this terminal's session and shares its streams,"},
    {u"so Ctrl-C reaches it. One not waited for runs in a session of its own and"},
    {u"reads /dev/null; its output goes to /dev/null unless it is a terminal. The"},
    {u"editor of edit is waited for in any case, and a launch through the opener or"},
    {u"lp returns once they have had a moment to report a failure."},
};
constexpr THelpExample kPosixExamples[] = {
    {u"Opens a document in the application the desktop has for it:", u"report.pdf"},
    {u"Displays the given website in the default browser:", u"https://example.org"},
    {u"Shows the folder that holds a file in the file manager:", u"/etc/hosts -o explore"},
    {u"Opens a file in $VISUAL or $EDITOR and waits until the editor ends:", u"notes.txt -o edit"},
    {u"Starts a script in a folder and waits at most 30 seconds for it to finish:",
     u"./build.sh -d ~/project -w -t 30s"},
    {u"Hands printf the three arguments %s|, a b and c, and waits for it to finish:",
     u"/usr/bin/printf -p '\"%s|\" \"a b\" c' -w"},
    {u"Runs a program as the administrator once pkexec has asked for authorisation:",
     u"/usr/sbin/fdisk -o runas -p=-l -w"},
};
constexpr THelpLine kPosixClosing[] = {
    {u"More information: ", u"man tolvane"},
};
constexpr std::u16string_view kPosixWaitModes[] = {
    u"Waits until the started program ends, or until the time-out interval (-t option) has "
    u"elapsed. An item handed to the desktop's opener or to lp is waited for while the opener "
    u"or lp runs, which may end before the item is closed.",
    u"Waits for nothing: this system has no state of waiting for input, so the launch returns "
    u"as soon as the program has started, as without -w.",
};
static_assert(std::size(kPosixWaitModes) == std::size(launcher_options::kWaitModes),
              "a wait mode of the option table has no text in the POSIX help");
[[maybe_unused]] constexpr TSystemHelp kPosixHelp = {
    80,
    kPosixOperationsNote,
    false,
    kPosixShowCmdNote,
    kPosixWaitModes,
    kPosixWaitForNote,
    kPosixExamples,
    kPosixClosing,
};

#ifdef _WIN32
constexpr const TSystemHelp& kSystemHelp = kWindowsHelp;
#else
constexpr const TSystemHelp& kSystemHelp = kPosixHelp;
#endif

// A list in the layout of the help: terms not indented, definitions indented by two.
std::unique_ptr<TRKDefinitionList> NewHelpList(std::int32_t termMaxLineLen) {
  auto list = std::make_unique<TRKDefinitionList>();
  list->TermIndent = 0;
  list->DefinitionIndent = 2;
  list->TermMaxLineLen = termMaxLineLen;
  list->DefinitionMaxLineLen = kSystemHelp.DefinitionMaxLineLen;
  return list;
}

// The pieces of Concat (app/Concat.h) that lay out the tables above.

// A note's lines, parted by line breaks, each address in `LinkColor`.
struct NoteText {
  std::span<const THelpLine> Lines;
  std::u16string_view LinkColor;
};
std::size_t PieceLength(const NoteText& piece) {
  std::size_t length = 0;
  for (const THelpLine& line : piece.Lines) {
    length += line.Text.size() + line.Link.size() + piece.LinkColor.size() + 2;
  }
  return length;
}
void AppendPiece(std::u16string& out, const NoteText& piece) {
  bool first = true;
  for (const THelpLine& line : piece.Lines) {
    if (!first) out += u"\r\n";
    first = false;
    out += line.Text;
    if (!line.Link.empty()) AppendColorText(out, line.Link, piece.LinkColor);
  }
}

// A list as ListText lays it out with one empty line between items, or (`TermsOnly`) only its
// terms, one a line.
struct ListOrTerms {
  const TRKDefinitionList& List;
  bool TermsOnly;
};
std::size_t PieceLength(const ListOrTerms& piece) {
  if (!piece.TermsOnly) return PieceLength(ListText{piece.List, 1});
  std::size_t length = 0;
  for (const TRKDefinitionItem& item : piece.List.Items) length += item.Term.size() + 2;
  return length;
}
void AppendPiece(std::u16string& out, const ListOrTerms& piece) {
  if (!piece.TermsOnly) return AppendPiece(out, ListText{piece.List, 1});
  bool first = true;
  for (const TRKDefinitionItem& item : piece.List.Items) {
    if (!first) out += u"\r\n";
    first = false;
    out += item.Term;
  }
}

// The examples, each what it does and, below it, the program's name and the arguments; an
// empty line between two.
struct ExamplesList {
  std::span<const THelpExample> Examples;
  std::u16string_view Program;
};
std::size_t PieceLength(const ExamplesList& piece) {
  std::size_t length = 0;
  for (const THelpExample& e : piece.Examples) {
    length += e.What.size() + piece.Program.size() + e.Arguments.size() + 13;
  }
  return length;
}
void AppendPiece(std::u16string& out, const ExamplesList& piece) {
  bool first = true;
  for (const THelpExample& e : piece.Examples) {
    if (!first) out += u"\r\n\r\n";
    first = false;
    out += u"  ";
    out += e.What;
    out += u"\r\n    ";
    out += piece.Program;
    out += u" ";
    out += e.Arguments;
  }
}

}  // namespace

void TApp::BuildHelpTexts() {
  const TSystemHelp& help = kSystemHelp;

  OperationList = NewHelpList(60);
  const std::span<const platform::ShellVerb> verbs = platform::ShellVerbs();
  OperationList->Items.reserve(verbs.size());
  for (const platform::ShellVerb& verb : verbs) {
    // A verb's text names the program with the template's placeholder.
    OperationList->AddDefinition(ColorText(verb.Verb, OperationColor),
                                 verb.Help.find(u'%') == std::u16string_view::npos
                                     ? std::u16string(verb.Help)
                                     : ExpandTemplate(verb.Help));
  }

  ShowCmdList = NewHelpList(200);
  ShowCmdList->Items.reserve(static_cast<std::size_t>(kShowCmdCount));
  for (std::int32_t value = 0; value < kShowCmdCount; ++value) {
    std::u16string term;
    for (const std::u16string_view name : ShowCmdNames(value)) {
      if (!term.empty()) term += u" | ";
      AppendColorText(term, name, ShowCmdColor);
    }
    ShowCmdList->AddDefinition(std::move(term), help.ShowCmdDescriptions
                                                    ? std::u16string(ShowCmdDescription(value))
                                                    : std::u16string());
  }

  WaitForList = NewHelpList(60);
  const std::span<const TOptionValue> waitModes = LauncherOption(loWait).Values;
  WaitForList->Items.reserve(waitModes.size());
  for (std::size_t i = 0; i < waitModes.size(); ++i) {
    const std::u16string_view text = help.WaitModes.empty() ? waitModes[i].Description
                                                            : help.WaitModes[i];
    WaitForList->AddDefinition(ColorText(waitModes[i].Name, WaitForColor), std::u16string(text));
  }

  // Every text below names the program as it is called now, its extension trimmed.
  const std::u16string exe = ExeShortName();
  HintText = Concat(u"\r\nTry <color=", kHighlightColor, u">", exe,
                    u" --help</color> for more information.");

  UsageText = Concat(u"\r\nUsage: ", exe, u" ", Colored{u"FILE", kFileColor}, u" ",
                     kUsageOptions.View(),
                     u"\r\n\r\nOptions are case-sensitive. Options in square brackets are "
                     u"optional.");

  const auto note = [this](std::span<const THelpLine> lines) { return NoteText{lines, LinkColor}; };
  ExtraInfoText = Concat(
      u"\r\n", kRule, u"\r\n", Colored{u"FILE", kFileColor},
      u"\r\nFile name or URL or object on which to execute the specified operation.\r\n", kRule,
      u"\r\nOPERATIONS\r\n\r\n", ListText{*OperationList, 1}, u"\r\n\r\n",
      note(help.OperationsNote), u"\r\n", kRule, u"\r\nSHOW COMMANDS\r\n\r\n",
      ListOrTerms{*ShowCmdList, !help.ShowCmdDescriptions}, u"\r\n\r\n", note(help.ShowCmdNote),
      u"\r\n", kRule, u"\r\nWAIT FOR\r\n\r\n", ListText{*WaitForList, 1}, u"\r\n\r\n",
      note(help.WaitForNote), u"\r\n", kRule,
      u"\r\nEXIT CODES\r\n\r\n0 - Success\r\nAny other value - Error");

  ExamplesText = Concat(kRule, u"\r\nEXAMPLES\r\n\r\n", ExamplesList{help.Examples, exe},
                        help.Closing.empty() ? u"" : u"\r\n\r\n", note(help.Closing));
}

// The launcher's help: the three definition lists, the usage, extra-information, examples and
// hint texts, and the licence.
#include <cstdint>
#include <iterator>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "app/App.h"
#include "app/Colors.h"
#include "app/Concat.h"
#include "app/FixedText.h"
#include "app/HelpTexts.h"
#include "app/LauncherOptions.h"
#include "app/Procs.h"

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

// The verbs of the help's OPERATIONS section.
constexpr TOperationHelp kOperations[] = {
    {u"open",
     u"Opens the item specified by the FILE parameter. The item can be a file or folder or "
     u"URL."},
    {u"edit",
     u"Launches an editor and opens the document for editing. If FILE is not a document file, "
     u"the Tolvane will fail."},
    {u"explore", u"Explores a folder specified by FILE."},
    {u"find", u"Initiates a search beginning in the directory specified by -d option."},
    {u"print",
     u"Prints the file specified by FILE. If FILE is not a document file, the program fails."},
    {u"runas",
     u"Launches an application as Administrator. User Account Control (UAC) will prompt the "
     u"user for consent to run the application elevated or enter the credentials of an "
     u"administrator account used to run the application."},
    {u"properties", u"Displays the file or folder's properties."},
};
// A list in the layout of the help: terms not indented, definitions indented by two and wrapped
// at 90 characters.
std::unique_ptr<TRKDefinitionList> NewHelpList(std::int32_t termMaxLineLen) {
  auto list = std::make_unique<TRKDefinitionList>();
  list->TermIndent = 0;
  list->DefinitionIndent = 2;
  list->TermMaxLineLen = termMaxLineLen;
  list->DefinitionMaxLineLen = 90;
  return list;
}

}  // namespace

std::span<const TOperationHelp> HelpOperations() { return kOperations; }

void TApp::BuildHelpTexts() {
  OperationList = NewHelpList(60);

  const std::span<const TOperationHelp> operations = HelpOperations();
  OperationList->Items.reserve(operations.size());
  for (const TOperationHelp& operation : operations) {
    OperationList->AddDefinition(ColorText(operation.Verb, OperationColor),
                                 std::u16string(operation.Description));
  }

  ShowCmdList = NewHelpList(200);
  ShowCmdList->Items.reserve(static_cast<std::size_t>(kShowCmdCount));
  for (std::int32_t value = 0; value < kShowCmdCount; ++value) {
    std::u16string term;
    for (const std::u16string_view name : ShowCmdNames(value)) {
      if (!term.empty()) term += u" | ";
      AppendColorText(term, name, ShowCmdColor);
    }
    ShowCmdList->AddDefinition(std::move(term), std::u16string(ShowCmdDescription(value)));
  }

  WaitForList = NewHelpList(60);
  const std::span<const TOptionValue> waitModes = LauncherOption(loWait).Values;
  WaitForList->Items.reserve(waitModes.size());
  for (const TOptionValue& mode : waitModes) {
    WaitForList->AddDefinition(ColorText(mode.Name, WaitForColor),
                               std::u16string(mode.Description));
  }

  // Every text below names the program as it is called now, its extension trimmed.
  const std::u16string exe = ExeShortName();
  HintText = Concat(u"\r\nTry <color=", kHighlightColor, u">", exe,
                    u" --help</color> for more information.");

  UsageText = Concat(u"\r\nUsage: ", exe, u" ", Colored{u"FILE", kFileColor}, u" ",
                     kUsageOptions.View(),
                     u"\r\n\r\nOptions are case-sensitive. Options in square brackets are "
                     u"optional.");

  const auto link = [this](std::u16string_view address) { return Colored{address, LinkColor}; };
  ExtraInfoText = Concat(
      u"\r\n", kRule, u"\r\n", Colored{u"FILE", kFileColor},
      u"\r\nFile name or URL or object on which to execute the specified operation.\r\n", kRule,
      u"\r\nOPERATIONS\r\n\r\n", ListText{*OperationList, 1},
      u"\r\n\r\nMore information (lpOperation): ",
      link(
          u"https://learn.microsoft.com/en-us/windows/win32/api/shellapi/nf-shellapi-shellexecutew"),
      u"\r\nMore information (lpVerb): ",
      link(
          u"https://learn.microsoft.com/en-us/windows/win32/api/shellapi/ns-shellapi-shellexecuteinfow"),
      u"\r\n", kRule, u"\r\nSHOW COMMANDS\r\n\r\n", ListText{*ShowCmdList, 1},
      u"\r\n\r\nMore information: ",
      link(
          u"https://learn.microsoft.com/en-us/windows/win32/api/winuser/nf-winuser-showwindow#parameters"),
      u"\r\n", kRule, u"\r\nWAIT FOR\r\n\r\n", ListText{*WaitForList, 1},
      u"\r\n\r\nMore information: \r\n  ",
      link(
          u"https://learn.microsoft.com/en-us/windows/win32/api/synchapi/nf-synchapi-waitforsingleobject"),
      u"\r\n  ",
      link(
          u"https://learn.microsoft.com/en-us/windows/win32/api/winuser/nf-winuser-waitforinputidle"),
      u"\r\n", kRule, u"\r\nEXIT CODES\r\n\r\n0 - Success\r\nAny other value - Error");

  ExamplesText = Concat(
      kRule, u"\r\nEXAMPLES\r\n\r\n  Starts the system calculator:\r\n    ", exe,
      u" calc\r\n\r\n"
      u"  Opens the \"hosts\" file in the system text editor, Notepad:\r\n    ",
      exe,
      u" notepad -o runas -p \"C:\\Windows\\System32\\drivers\\etc\\hosts\"\r\n\r\n"
      u"  Displays the given website in the default browser:\r\n    ",
      exe,
      u" https://example.org\r\n\r\n"
      u"  Opens the \"win.ini\" file in the text editor associated with the INI files:\r\n    ",
      exe,
      u" \"C:\\Windows\\win.ini\"\r\n\r\n"
      u"  Opens the JPG file in the default graphic viewer:\r\n    ",
      exe,
      u" \"D:\\pictures\\my picture.jpg\"\r\n\r\n"
      u"  Opens the BAT file for editing in the default editor and waits for the program to "
      u"finish:\r\n    ",
      exe, u" \"D:\\batch_files\\test.bat\" -o edit -w=finish");
}

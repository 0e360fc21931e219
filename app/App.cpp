#include "app/App.h"

#include <limits>
#include <utility>

#include "app/Procs.h"
#include "app/Version.h"
#include "lib/text/Console.h"
#include "lib/text/Conversion.h"
#include "lib/text/Errors.h"
#include "lib/text/Strings.h"
#include "platform/Platform.h"

TApp* App = nullptr;
std::int32_t ExitCode = 0;
bool AppDoneRun = false;

namespace {

constexpr std::u16string_view kRule = u"------------------------------------------------------------";

constexpr std::u16string_view kLicenseText =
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

std::u16string Str(std::u16string_view text) { return std::u16string(text); }

// A text in colour markup, as ColorText makes it, for Concat.
struct Colored {
  std::u16string_view Text;
  std::u16string_view Color;
};

std::size_t PieceLength(std::u16string_view piece) { return piece.size(); }
std::size_t PieceLength(const Colored& piece) { return ColorTextLength(piece.Text, piece.Color); }
void AppendPiece(std::u16string& out, std::u16string_view piece) { out.append(piece); }
// A literal's length is known when the program is compiled; as a view it would be counted at
// run time, once for the length and once more for the copy.
template <std::size_t N>
std::size_t PieceLength(const char16_t (&)[N]) {
  return N - 1;
}
template <std::size_t N>
void AppendPiece(std::u16string& out, const char16_t (&piece)[N]) {
  out.append(piece, N - 1);
}
void AppendPiece(std::u16string& out, const Colored& piece) {
  AppendColorText(out, piece.Text, piece.Color);
}
// A definition list's text, laid out straight into the joined text.
struct ListText {
  const TRKDefinitionList& List;
  std::int32_t EmptyLinesBetween;
};
std::size_t PieceLength(const ListText& piece) {
  return piece.List.TextLengthEstimate(piece.EmptyLinesBetween);
}
void AppendPiece(std::u16string& out, const ListText& piece) {
  piece.List.AppendText(out, piece.EmptyLinesBetween);
}

// The pieces joined into one text, made in one allocation (a list's length is estimated).
template <typename... Pieces>
std::u16string Concat(const Pieces&... pieces) {
  std::u16string out;
  out.reserve((PieceLength(pieces) + ...));
  (AppendPiece(out, pieces), ...);
  return out;
}

// Runs `close` on a process handle when the scope ends, whatever way it ends.
class ProcessHandleCloser {
 public:
  ProcessHandleCloser(platform::Shell& shell, platform::ProcessHandle handle)
      : Shell_(shell), Handle_(handle) {}
  ~ProcessHandleCloser() {
    if (Handle_ != nullptr) (void)Shell_.CloseProcess(Handle_);
  }
  ProcessHandleCloser(const ProcessHandleCloser&) = delete;
  ProcessHandleCloser& operator=(const ProcessHandleCloser&) = delete;

 private:
  platform::Shell& Shell_;
  platform::ProcessHandle Handle_;
};

bool IsDecimalDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

int HexDigitValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

}  // namespace

bool TryStrToInt32(std::u16string_view text, std::int32_t& value) {
  std::size_t pos = 0;
  while (pos < text.size() && text[pos] == u' ') ++pos;
  bool negative = false;
  if (pos < text.size() && (text[pos] == u'+' || text[pos] == u'-')) {
    negative = text[pos] == u'-';
    ++pos;
  }
  const std::u16string_view rest = text.substr(pos);
  std::size_t digitsAt = 0;
  bool hex = false;
  if (!rest.empty() && (rest[0] == u'$' || rest[0] == u'x' || rest[0] == u'X')) {
    hex = true;
    digitsAt = 1;
  } else if (rest.size() >= 2 && rest[0] == u'0' && (rest[1] == u'x' || rest[1] == u'X')) {
    hex = true;
    digitsAt = 2;
  }
  const std::u16string_view digits = rest.substr(digitsAt);
  if (digits.empty()) return false;

  std::uint32_t bits = 0;
  if (hex) {
    if (digits.size() > 8) return false;
    for (char16_t c : digits) {
      const int d = HexDigitValue(c);
      if (d < 0) return false;
      bits = bits * 16 + static_cast<std::uint32_t>(d);
    }
    // The two's complement negation of the 32 bits; "-$80000000" stays the most negative value.
    if (negative) bits = ~bits + 1;
  } else {
    // Magnitudes up to 2^31 fit when negative, up to 2^31 - 1 otherwise.
    const std::uint64_t limit = negative ? 2147483648u : 2147483647u;
    std::uint64_t magnitude = 0;
    for (char16_t c : digits) {
      if (!IsDecimalDigit(c)) return false;
      magnitude = magnitude * 10 + static_cast<std::uint64_t>(c - u'0');
      if (magnitude > limit) return false;
    }
    bits = static_cast<std::uint32_t>(magnitude);
    if (negative) bits = ~bits + 1;
  }
  value = static_cast<std::int32_t>(bits);
  return true;
}

TApp::TApp() : TRKConsoleApp(u"TApp") {}

TApp::~TApp() = default;

void TApp::Init() {
  AppName = u"Tolvane";
  AppVersion.Major = TOLVANE_VERSION_MAJOR;
  AppVersion.Minor = TOLVANE_VERSION_MINOR;
  AppDate = platform::LocalDateTime{2022, 8, 6, 0, 0, 0, 0};
  SetAppFullNameFormat(
      u"%AppName% %MajorVersion%.%MinorVersion% [%OSShort% %Bits%-bit] (%AppDate%)");
  Description = u"Performs an operation on a specified file or directory or URL.";
  LicenseName = u"MIT License";
  LicenseText = Str(kLicenseText);
  Author = u"The Tolvane developers";
  HomePage = u"https://tolvane.github.io";
  HelpPage = HomePage;
  SourcePage = u"https://github.com/tolvane/tolvane";
  SetTrimExtFromExeName(true);

  OperationColor = u"cyan";
  LinkColor = u"lightblue";
  ShowCmdColor = u"darkyellow";
  WaitForColor = u"lime";

  InitAppParams(AppParams);

  OperationList = std::make_unique<TRKDefinitionList>();
  OperationList->TermIndent = 0;
  OperationList->DefinitionIndent = 2;
  OperationList->TermMaxLineLen = 60;
  OperationList->DefinitionMaxLineLen = 90;
  const std::pair<std::u16string_view, std::u16string_view> operations[] = {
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
  OperationList->Items.reserve(std::size(operations));
  for (const auto& [term, definition] : operations) {
    OperationList->AddDefinition(ColorText(term, OperationColor), Str(definition));
  }

  ShowCmdList = std::make_unique<TRKDefinitionList>();
  ShowCmdList->TermIndent = 0;
  ShowCmdList->DefinitionIndent = 2;
  ShowCmdList->TermMaxLineLen = 200;
  ShowCmdList->DefinitionMaxLineLen = 90;
  ShowCmdList->Items.reserve(static_cast<std::size_t>(kShowCmdCount));
  for (std::int32_t value = 0; value < kShowCmdCount; ++value) {
    const std::span<const std::u16string_view> names = ShowCmdNames(value);
    std::size_t length = 0;
    for (const std::u16string_view name : names) length += ColorTextLength(name, ShowCmdColor) + 3;
    std::u16string term;
    term.reserve(length);
    for (const std::u16string_view name : names) {
      if (!term.empty()) term += u" | ";
      AppendColorText(term, name, ShowCmdColor);
    }
    ShowCmdList->AddDefinition(std::move(term), Str(ShowCmdDescription(value)));
  }

  WaitForList = std::make_unique<TRKDefinitionList>();
  WaitForList->TermIndent = 0;
  WaitForList->DefinitionIndent = 2;
  WaitForList->TermMaxLineLen = 60;
  WaitForList->DefinitionMaxLineLen = 90;
  WaitForList->Items.reserve(2);
  WaitForList->AddDefinition(
      ColorText(u"finish", WaitForColor),
      u"Wait until the running program (specified in the FILE parameter) finishes its operation, "
      u"or until the time-out interval (-t option) has elapsed.");
  WaitForList->AddDefinition(
      ColorText(u"idle", WaitForColor),
      u"Waits until the specified program has finished processing its initial input and is "
      u"waiting for user input with no input pending, or until the time-out interval (-t "
      u"option) has elapsed.");

  // Every text below names the program as it is called now, its extension trimmed.
  const std::u16string exe = ExeShortName();
  HintText = Concat(u"\r\nTry <color=white,black>", exe, u" --help</color> for more information.");

  UsageText = Concat(
      u"\r\nUsage: ", exe, u" <color=yellow>FILE</color> [-o ",
      Colored{u"Operation", OperationColor}, u"] [-p Parameters] [-d Directory] [-s ",
      Colored{u"ShowCommand", ShowCmdColor}, u"] [-w [",
      Colored{u"finish", WaitForColor}, u"|", Colored{u"idle", WaitForColor},
      u"]] [-t TIME] [-hwnd WindowHandle] [-h] [-V] [--license] [--home] [--source]\r\n\r\n"
      u"Options are case-sensitive. Options in square brackets are optional.");

  const auto link = [this](std::u16string_view address) { return Colored{address, LinkColor}; };
  ExtraInfoText = Concat(
      u"\r\n", kRule,
      u"\r\n<color=yellow>FILE</color>\r\n"
      u"File name or URL or object on which to execute the specified operation.\r\n",
      kRule, u"\r\nOPERATIONS\r\n\r\n", ListText{*OperationList, 1},
      u"\r\n\r\nMore information (lpOperation): ",
      link(u"https://learn.microsoft.com/en-us/windows/win32/api/shellapi/nf-shellapi-shellexecutew"),
      u"\r\nMore information (lpVerb): ",
      link(u"https://learn.microsoft.com/en-us/windows/win32/api/shellapi/ns-shellapi-shellexecuteinfow"),
      u"\r\n", kRule, u"\r\nSHOW COMMANDS\r\n\r\n", ListText{*ShowCmdList, 1},
      u"\r\n\r\nMore information: ",
      link(u"https://learn.microsoft.com/en-us/windows/win32/api/winuser/nf-winuser-showwindow#parameters"),
      u"\r\n", kRule, u"\r\nWAIT FOR\r\n\r\n", ListText{*WaitForList, 1},
      u"\r\n\r\nMore information: \r\n  ",
      link(u"https://learn.microsoft.com/en-us/windows/win32/api/synchapi/nf-synchapi-waitforsingleobject"),
      u"\r\n  ",
      link(u"https://learn.microsoft.com/en-us/windows/win32/api/winuser/nf-winuser-waitforinputidle"),
      u"\r\n", kRule, u"\r\nEXIT CODES\r\n\r\n0 - Success\r\nAny other value - Error");

  ExamplesText = Concat(
      kRule, u"\r\nEXAMPLES\r\n\r\n  Starts the system calculator:\r\n    ", exe,
      u" calc\r\n\r\n"
      u"  Opens the \"hosts\" file in the system text editor, Notepad:\r\n    ",
      exe, u" notepad -o runas -p \"C:\\Windows\\System32\\drivers\\etc\\hosts\"\r\n\r\n"
      u"  Displays the given website in the default browser:\r\n    ",
      exe, u" https://example.org\r\n\r\n"
      u"  Opens the \"win.ini\" file in the text editor associated with the INI files:\r\n    ",
      exe, u" \"C:\\Windows\\win.ini\"\r\n\r\n"
      u"  Opens the JPG file in the default graphic viewer:\r\n    ",
      exe, u" \"D:\\pictures\\my picture.jpg\"\r\n\r\n"
      u"  Opens the BAT file for editing in the default editor and waits for the program to "
      u"finish:\r\n    ",
      exe, u" \"D:\\batch_files\\test.bat\" -o edit -w=finish");
}

void TApp::Run() {
  RegisterOptions();
  CmdLineParser->Parse();
  ProcessOptions();
  if (!Terminated()) PerformShellOperation();
}

void TApp::Done() {
  if (OperationList) OperationList.reset();
  if (ShowCmdList) ShowCmdList.reset();
  if (WaitForList) WaitForList.reset();
}

void TApp::RegisterOptions() {
  TRKCmdLineParser& clp = *CmdLineParser;
  // Windows hands a program one command line, which the parser splits by its own rules; POSIX
  // hands over the arguments already split, and each of them is taken exactly as it stands.
#if defined(_WIN32)
  clp.SetParsingMode(OwnSplitter);
#else
  clp.SetParsingMode(SystemArgs);
#endif
  clp.SetUsageFormat(TwoColumns);
  clp.SetAllowUnknownParams(true);

  clp.AddOption(u"o", u"operation", vrRequired, 0, false,
                Concat(u"Action to be performed. The default action is ",
                       Colored{u"open", OperationColor}, u". See description below."),
                u"STR", u"main");
  clp.AddOption(u"p", u"params", vrRequired, 0, false,
                u"If <color=yellow>FILE</color> specifies an executable file, this parameter is a "
                u"string that specifies the parameters to be passed to the application.",
                u"STR", u"main");
  clp.AddOption(u"d", u"directory", vrRequired, 0, false, u"Working directory for the action.",
                u"DIR", u"main");
  clp.AddOption(u"s", u"show-cmd", vrRequired, 0, false,
                Concat(u"This parameter specifies how an application is to be displayed when it is "
                       u"opened. The default show command is ",
                       Colored{u"SW_SHOWNORMAL", ShowCmdColor}, u". See description below."),
                u"STR", u"main");
  clp.AddOption(u"w", u"wait", vrOptional, 0, false,
                Concat(Colored{u"finish", WaitForColor}, u" OR ", Colored{u"idle", WaitForColor},
                       u". Default: finish.        "
                       u"If you do not specify a waiting time in the \"-t\" option, INFINITE will "
                       u"be used  (-t=infinite). See description below."),
                u"FOR", u"main");
  clp.AddOption(u"t", u"wait-time", vrRequired, 0, false,
                u"Time-out interval (for the \"-w\" option). Available time units: ms "
                u"(milliseconds), s (seconds), m (minutes), h (hours), d (days). If no unit is "
                u"specified, milliseconds will be used. The value INFINITE means no time limit.",
                u"TIME", u"main");
  clp.AddOption(u"hwnd", u"window-handle", vrRequired, 0, false,
                u"A handle to the parent window used for displaying an UI or error messages.",
                u"INT", u"main");

  clp.AddOption(u"h", u"help", vrNone, 0, false, u"Show this help.", u"", u"info");
  clp.AddShortOption(u"?", vrNone, 0, true, u"", u"", u"");
  clp.AddOption(u"V", u"version", vrNone, 0, false, u"Show application version.", u"", u"info");
  clp.AddLongOption(u"license", vrNone, 0, false, u"Display program license.", u"", u"info");
  clp.AddLongOption(u"home", vrNone, 0, false, u"Opens program home page in the default browser.",
                    u"", u"info");
  clp.AddLongOption(u"source", vrNone, 0, false,
                    u"Opens the program page on GitHub with the program's source files.", u"",
                    u"info");

  const std::u16string mainSection = clp.OptionsUsageStr(u"  ", u"main", 110, u"  ", 30);
  const std::u16string infoSection = clp.OptionsUsageStr(u"  ", u"info", 110, u"  ", 30);
  OptionsText = Concat(u"\r\nOptions:\r\n", mainSection, u"\r\n\r\nInfo:\r\n", infoSection);

  // Registered after the sections are built, and hidden: never part of the help.
  clp.AddLongOption(u"dev-info", vrNone, 0, true, u"", u"", u"");
}

void TApp::SetExitCodeAndTerminate(std::int32_t exitCode) {
  ExitCode = exitCode;
  Terminate();
}

void TApp::DisplayBuildInfo() {
  const TBuildInfo info = BuildInfo();
  const auto oneDecimal = [](double value) {
    return FormatFloatWithSeparators(value, u"0.0", u".", u"");
  };
  std::u16string report;
  report += AppFullNameStr() + u"\r\n";
  report += Str(info.CompilerLabel) + u" " + CompilerReleaseName(info.CompilerVersion) + u"\r\n";
  report += Str(info.CompilerVersionLabel) + u": " + oneDecimal(info.CompilerVersion) + u"\r\n";
  report += Str(info.LibraryVersionLabel) + u": " + oneDecimal(info.LibraryVersion) + u"\r\n";
  report += u"DEBUG: " + Str(info.Debug ? u"Yes" : u"No") + u"\r\n";
  WriteText(report);
}

void TApp::ProcessOptions() {
  TRKCmdLineParser& clp = *CmdLineParser;

  if (clp.IsLongOptionExists(u"dev-info")) {
    DisplayBuildInfo();
    Terminate();
    return;
  }
  if (clp.ErrorCount() > 0) {
    DisplayShortUsageAndExit(clp.ErrorsStr(), 2);
    return;
  }
  if (ParamCount() == 0 || clp.IsLongOptionExists(u"help")) {
    DisplayHelpAndExit(0);
    return;
  }
  if (clp.IsOptionExists(u"?")) {
    DisplayHelpAndExit(0);
    return;
  }
  if (clp.IsLongOptionExists(u"home")) {
    (void)GoToHomePage();
    Terminate();
    return;
  }
  if (clp.IsLongOptionExists(u"source")) {
    (void)GoToSourcePage();
    Terminate();
    return;
  }
  if (clp.IsOptionExists(u"version")) {
    DisplayBannerAndExit(0);
    return;
  }
  if (clp.IsLongOptionExists(u"license")) {
    WriteColoredTextLine(u"<color=white,black>" + LicenseName + u"</color>");
    DisplayLicense();
    Terminate();
    return;
  }

  // The launch options, in this order; the first invalid value ends the run.
  if (clp.IsOptionExists(u"o")) AppParams.Operation = clp.GetOptionValue(u"o", u"");
  if (clp.IsOptionExists(u"p")) AppParams.Parameters = clp.GetOptionValue(u"p", u"");
  if (clp.IsOptionExists(u"d")) AppParams.Directory = clp.GetOptionValue(u"d", u"");

  if (clp.IsOptionExists(u"s")) {
    TShowCmd showCmd;
    if (!TryGetShowCmd(clp.GetOptionValue(u"s", u""), true, showCmd)) {
      DisplayError(u"Invalid value for the -s option!");
      SetExitCodeAndTerminate(1);
      return;
    }
    AppParams.ShowCmd = showCmd.Value;
  }

  const bool waitGiven = clp.IsOptionExists(u"w");
  if (waitGiven) {
    const std::u16string value = AsciiLowerCase(clp.GetOptionValue(u"w", u""));
    if (value.empty() || value == u"finish") {
      AppParams.WaitFor = wfFinish;
    } else if (value == u"idle") {
      AppParams.WaitFor = wfIdle;
    } else {
      DisplayError(u"Invalid value for the -w option: " + value);
      WriteColoredTextLine(u"Expected: " + ColorText(u"finish", WaitForColor) + u" OR " +
                           ColorText(u"idle", WaitForColor));
      SetExitCodeAndTerminate(1);
      return;
    }
  }

  if (clp.IsOptionExists(u"t")) {
    if (!waitGiven) {
      DisplayWarning(
          u"The value given in the \"-t\" option will be ignored. Reason: \"-w\" option not "
          u"specified.");
    } else {
      const std::u16string value = AsciiLowerCase(clp.GetOptionValue(u"t", u""));
      if (value == u"infinite") {
        AppParams.WaitTime = 4294967295u;
      } else if (!TryParseTimeInterval(value, AppParams.WaitTime, tiuMilliseconds)) {
        DisplayError(u"Invalid value for the -t option: " + value);
        WriteText(u"Cannot convert specified value to time.\r\n");
        SetExitCodeAndTerminate(1);
        return;
      }
    }
  }

  if (clp.IsOptionExists(u"hwnd")) {
    std::u16string value = clp.GetOptionValue(u"hwnd", u"");
    if (StartsWith(u"0x", value, true)) value = u"$" + value.substr(2);
    std::int32_t handle = 0;
    if (!TryStrToInt32(value, handle)) {
      DisplayError(u"Invalid value for the -hwnd option!\r\n\"" + value +
                   u"\" is not a valid integer value!");
      SetExitCodeAndTerminate(1);
      return;
    }
    AppParams.WindowHandle = static_cast<std::intptr_t>(handle);
  }

  const std::int32_t fileCount = clp.UnknownParamCount();
  if (fileCount == 0) {
    DisplayError(u"File name/URL not specified!");
    SetExitCodeAndTerminate(1);
    return;
  }
  if (fileCount > 1) {
    DisplayError(u"Only one file name/URL was expected!");
    SetExitCodeAndTerminate(1);
    return;
  }
  AppParams.FileName = clp.GetUnknownParam(0).Param;
}

void TApp::PerformShellOperation() {
  if (Terminated()) return;

  platform::ShellExecuteInfo info;
  // NOASYNC: this process exits right after the call, and an activation the shell would finish
  // asynchronously (a verb served by a shell extension, say) could otherwise be lost while the
  // launch is reported as a success.
  info.Mask = platform::kSeeMaskNoCloseProcess | platform::kSeeMaskNoAsync |
              platform::kSeeMaskDoEnvSubst;
  info.WindowHandle = AppParams.WindowHandle;
  info.Verb = AppParams.Operation;
  info.File = AppParams.FileName;
  info.Parameters = AppParams.Parameters;
  info.Directory = AppParams.Directory;
  info.Show = AppParams.ShowCmd;
  // Only a wait for the end keeps the child with this process (POSIX keeps it in the
  // terminal's session then); an idle wait returns at once where the system has no such state.
  info.WillWait = AppParams.WaitFor == wfFinish;

  // What was written so far must come before anything the started program writes.
  FlushOutput();
  const bool ok = Shell->Execute(info);
  // A null handle (the shell handed the item to a running program) is neither waited on nor
  // closed.
  const ProcessHandleCloser closer(*Shell, info.Process);

  if (ok) {
    if (info.Process != nullptr && AppParams.WaitFor != wfNone) {
      // The waits take 32 bits, in which all bits set means no limit. A longer time-out is no
      // limit as well: cut to 32 bits, 2^32 ms would become a wait that returns at once.
      const std::uint32_t timeout = AppParams.WaitTime >= platform::kInfinite
                                        ? platform::kInfinite
                                        : static_cast<std::uint32_t>(AppParams.WaitTime);
      if (AppParams.WaitFor == wfFinish) {
        (void)Shell->WaitForProcess(info.Process, timeout);
      } else if (AppParams.WaitFor == wfIdle) {
        (void)Shell->WaitForInputIdle(info.Process, timeout);
      }
    }
    ExitCode = 0;
    return;
  }

  const std::int32_t shellCode =
      info.InstApp >= std::numeric_limits<std::int32_t>::min() &&
              info.InstApp <= std::numeric_limits<std::int32_t>::max()
          ? static_cast<std::int32_t>(info.InstApp)
          : 0;
  if (IsShellError(shellCode)) {
    DisplayError(u"ShellExecute error no. " + Int32ToStr(shellCode) + u": " +
                 ShellErrorStr(shellCode));
    ExitCode = shellCode;
    return;
  }
  const std::uint32_t lastError = Shell->LastError();
  if (lastError != 0) {
    DisplayError(u"OS Error No. " + UInt32ToStr(lastError) + u": " + Shell->ErrorText(lastError));
    ExitCode = static_cast<std::int32_t>(lastError);
    return;
  }
  ExitCode = 1;
}

void TApp::DisplayHelpAndExit(std::int32_t exitCode) {
  DisplayBanner();
  DisplayUsage();
  DisplayOptions();
  DisplayExtraInfo();
  DisplayExamples();
  SetExitCodeAndTerminate(exitCode);
}

void TApp::DisplayShortUsageAndExit(std::u16string_view message, std::int32_t exitCode) {
  if (!message.empty()) WriteText(Str(message) + u"\r\n");
  DisplayUsage();
  DisplayHintTryHelp();
  SetExitCodeAndTerminate(exitCode);
}

void TApp::DisplayBannerAndExit(std::int32_t exitCode) {
  DisplayBanner();
  SetExitCodeAndTerminate(exitCode);
}

void AppTerminateHandler() {
  if (App == nullptr) return;
  if (!AppDoneRun) {
    App->Done();
    AppDoneRun = true;
  }
}

namespace {

// The report for anything that escaped the run: "<kind>: <message>", then the system's
// last-error code with its text when it is not 0. Written without colours.
void WriteTopLevelErrorReport(const ErrorReport& error) {
  // Read before anything is written, so that the report's own writes cannot change it.
  const std::uint32_t lastError = platform::LastErrorCode();
  std::u16string report = error.KindName + u": " + error.Message + u"\r\n";
  if (lastError != 0) {
    report += u"OS Error No. " + UInt32ToStr(lastError) + u": " +
              platform::SystemErrorText(lastError) + u"\r\n";
  }
  try {
    WriteText(report);
    FlushOutput();
  } catch (...) {
    // Standard output itself is gone; there is nowhere left to report to.
  }
}

}  // namespace

std::int32_t RunApplication(platform::Shell* shell) {
  ExitCode = 0;
  AppDoneRun = false;
  try {
    // Creation is guarded too: running out of memory here is reported like any other error.
    App = new TApp();
    if (shell != nullptr) App->Shell = shell;
    App->OnTerminate = AppTerminateHandler;
    App->Init();
    App->Run();
    if (App != nullptr && !AppDoneRun) {
      App->Done();
      AppDoneRun = true;
    }
    // Buffered output must reach standard output while a failure can still be reported.
    FlushOutput();
  } catch (...) {
    ExitCode = 1;
    try {
      WriteTopLevelErrorReport(DescribeCurrentException());
    } catch (...) {
      // Building the report ran out of memory itself; the exit status still tells.
    }
  }
  if (App != nullptr) {
    TApp* app = App;
    App = nullptr;
    delete app;
  }
  return ExitCode;
}

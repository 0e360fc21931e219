#include "App.h"

#include <array>
#include <cstddef>
#include <limits>
#include <span>
#include <utility>

#include "Colors.h"
#include "HelpTexts.h"
#include "LauncherOptions.h"
#include "Messages.h"
#include "Procs.h"
#include "Version.h"
#include <rkl/text/Console.h>
#include <rkl/text/Conversion.h>
#include <rkl/text/Errors.h>
#include <rkl/text/Strings.h>
#include <rkl/shell/Shell.h>
#include <rkl/platform/Platform.h>

using namespace rkl;

TApp* App = nullptr;
std::int32_t ExitCode = 0;
bool AppDoneRun = false;

namespace {

// An owned copy of the text, to start a concatenation from a view.
std::u16string CopyToString(std::u16string_view text) { return std::u16string(text); }

// Writes one of the run's messages. Standard output may be closed, full, a pipe nobody reads
// any more, or missing altogether (a program started detached from a window or by a service
// has none): then the message is lost, and that is all - what was not written is dropped, and
// the colours of a body cut short are put back.
template <typename Write>
void WriteMessage(const Write& write) {
  try {
    write();
  } catch (const EInputOutputError&) {
    try {
      ResetColors();
    } catch (const EInputOutputError&) {
    }
  }
}

// Whether an option that needs a value was given without one.
bool LacksValue(const TRKCmdLineParser& clp) {
  for (std::int32_t i = 0; i < clp.ErrorCount(); ++i) {
    if (clp.GetError(i).Message == kClpOptionRequiresValue) return true;
  }
  return false;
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

}  // namespace

TApp::TApp() : TRKConsoleApp(u"TApp") {}

void TApp::Init() {
  AppName = u"Tolvane";
  AppVersion.Major = TOLVANE_VERSION_MAJOR;
  AppVersion.Minor = TOLVANE_VERSION_MINOR;
  AppDate = platform::LocalDateTime{2022, 8, 6, 0, 0, 0, 0};
  SetAppFullNameFormat(
      u"%AppName% %MajorVersion%.%MinorVersion% [%OSShort% %Bits%-bit] (%AppDate%)");
  Description = u"Performs an operation on a specified file or directory or URL.";
  LicenseName = u"MIT License";
  LicenseText = CopyToString(kLicenseText);
  Author = u"The Tolvane developers";
  HomePage = u"https://tolvane.github.io";
  HelpPage = HomePage;
  SourcePage = u"https://github.com/tolvane/tolvane";
  SetTrimExtFromExeName(true);

  OperationColor = kOperationColor;
  LinkColor = kLinkColor;
  ShowCmdColor = kShowCmdColor;
  WaitForColor = kWaitForColor;

  InitAppParams(AppParams);

  BuildHelpTexts();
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
  // The system's own mode, in which the parser was built: Windows hands a program one command
  // line, which the parser splits by its own rules; POSIX hands over the arguments already
  // split, and each of them is taken exactly as it stands.
  SetUpLauncherParser(*CmdLineParser, kPlatformParsingMode, &OptionsText);
}

void TApp::ShowMessage(TLauncherMessageId id, std::initializer_list<std::u16string_view> values) {
  std::size_t next = 0;
  for (const TMessagePart& part : LauncherMessage(id).Parts) {
    if (part.Text.empty()) continue;
    const std::u16string text = MessagePartStr(part, values.begin(), values.size(), next);
    switch (part.Style) {
      case msError: DisplayError(text); break;
      case msWarning: DisplayWarning(text); break;
      case msMarkup: WriteMessageLine(text); break;
      case msPlain: WriteMessage([&text] { WriteText(text + u"\r\n"); }); break;
    }
  }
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
  report += CopyToString(info.CompilerLabel) + u" " + CompilerReleaseName(info.CompilerVersion) +
            u"\r\n";
  report += CopyToString(info.CompilerVersionLabel) + u": " + oneDecimal(info.CompilerVersion) +
            u"\r\n";
  report += CopyToString(info.LibraryVersionLabel) + u": " + oneDecimal(info.LibraryVersion) +
            u"\r\n";
  report += u"DEBUG: " + CopyToString(info.Debug ? u"Yes" : u"No") + u"\r\n";
  WriteText(report);
  FlushOutput();  // the answer itself: a failed write is the run's failure
}

void TApp::ProcessOptions() {
  const TRKCmdLineParser& clp = *CmdLineParser;
  const auto given = [&clp](TLauncherOptionId id) {
    return IsLauncherOptionGiven(clp, LauncherOption(id));
  };

  // The information options in their order, the parse errors after the first of them: the
  // build information answers even a command line the parser rejected, but not one in which an
  // option lacks its value - what stands in the value's place may be a value taken from
  // elsewhere, and such a command line asks for no information. No argument at all asks for
  // the help.
  const std::span<const TLauncherOptionId> information = kInformationOrder;
  if (given(information.front()) && !LacksValue(clp)) {
    (void)HandleGivenOption(information.front());
    return;
  }
  if (clp.ErrorCount() > 0) {
    DisplayShortUsageAndExit(clp.ErrorsStr(), 2);
    return;
  }
  if (ParamCount() == 0) {
    (void)HandleGivenOption(loHelp);
    return;
  }
  for (const TLauncherOptionId id : information.subspan(1)) {
    if (given(id)) {
      (void)HandleGivenOption(id);
      return;
    }
  }

  // The launch options, in table order; the first invalid value ends the run.
  for (const TLauncherOption& option : kLauncherOptions) {
    if (option.Use == ouLaunch && IsLauncherOptionGiven(clp, option) &&
        !HandleGivenOption(option.Id)) {
      return;
    }
  }

  const std::int32_t fileCount = clp.UnknownParamCount();
  if (fileCount == 0) {
    ShowMessage(lmNoFile);
    SetExitCodeAndTerminate(1);
    return;
  }
  if (fileCount > 1) {
    ShowMessage(lmTooManyFiles);
    SetExitCodeAndTerminate(1);
    return;
  }
  AppParams.FileName = clp.GetUnknownParam(0).Param;
}

std::u16string TApp::OptionValue(TLauncherOptionId id) const {
  return CmdLineParser->GetOptionValue(LauncherOption(id).ShortName, u"");
}

// The primary template is only ever instantiated for a row that has no handling of its own.
template <TLauncherOptionId Id>
bool TApp::HandleOption() {
  static_assert(static_cast<int>(Id) < 0, "an option of kLauncherOptions has no HandleOption");
  return false;
}

template <>
bool TApp::HandleOption<loOperation>() {
  AppParams.Operation = OptionValue(loOperation);
  return true;
}

template <>
bool TApp::HandleOption<loParams>() {
  AppParams.Parameters = OptionValue(loParams);
  return true;
}

template <>
bool TApp::HandleOption<loDirectory>() {
  AppParams.Directory = OptionValue(loDirectory);
  return true;
}

template <>
bool TApp::HandleOption<loShowCmd>() {
  TShowCmd showCmd;
  if (!TryGetShowCmd(OptionValue(loShowCmd), true, showCmd)) {
    ShowMessage(lmInvalidShowCmd);
    SetExitCodeAndTerminate(1);
    return false;
  }
  AppParams.ShowCmd = showCmd.Value;
  return true;
}

template <>
bool TApp::HandleOption<loWait>() {
  const std::u16string mode = AsciiLowerCase(OptionValue(loWait));
  const std::span<const TOptionValue> modes = LauncherOption(loWait).Values;
  if (mode.empty()) {
    AppParams.WaitFor = static_cast<TWaitFor>(modes.front().Code);
    return true;
  }
  for (const TOptionValue& known : modes) {
    if (mode == known.Name) {
      AppParams.WaitFor = static_cast<TWaitFor>(known.Code);
      return true;
    }
  }
  ShowMessage(lmInvalidWait, {EscapeControlChars(mode)});
  SetExitCodeAndTerminate(1);
  return false;
}

template <>
bool TApp::HandleOption<loWaitTime>() {
  // A time-out without a wait is not looked at.
  if (!IsLauncherOptionGiven(*CmdLineParser, LauncherOption(loWait))) {
    ShowMessage(lmWaitTimeIgnored);
    return true;
  }
  const std::u16string time = AsciiLowerCase(OptionValue(loWaitTime));
  if (time == LauncherOption(loWaitTime).Values.front().Name) {
    AppParams.WaitTime = platform::kInfinite;
  } else if (!TryParseTimeInterval(time, AppParams.WaitTime, tiuMilliseconds)) {
    ShowMessage(lmInvalidWaitTime, {EscapeControlChars(time)});
    SetExitCodeAndTerminate(1);
    return false;
  }
  return true;
}

template <>
bool TApp::HandleOption<loWindowHandle>() {
  std::u16string text = OptionValue(loWindowHandle);
  if (StartsWith(u"0x", text, true)) text = u"$" + text.substr(2);
  std::int32_t handle = 0;
  if (!TryStrToInt32(text, handle)) {
    ShowMessage(lmInvalidWindowHandle, {EscapeControlChars(text)});
    SetExitCodeAndTerminate(1);
    return false;
  }
  AppParams.WindowHandle = static_cast<std::intptr_t>(handle);
  return true;
}

template <>
bool TApp::HandleOption<loHelp>() {
  DisplayHelpAndExit(0);
  return false;
}

template <>
bool TApp::HandleOption<loQuestionMark>() {
  DisplayHelpAndExit(0);
  return false;
}

template <>
bool TApp::HandleOption<loVersion>() {
  DisplayBannerAndExit(0);
  return false;
}

template <>
bool TApp::HandleOption<loLicense>() {
  WriteColoredTextLine(ColorText(LicenseName, kHighlightColor));
  DisplayLicense();
  FlushOutput();  // the answer itself: a failed write is the run's failure
  Terminate();
  return false;
}

template <>
bool TApp::HandleOption<loHome>() {
  (void)GoToHomePage();
  Terminate();
  return false;
}

template <>
bool TApp::HandleOption<loSource>() {
  (void)GoToSourcePage();
  Terminate();
  return false;
}

template <>
bool TApp::HandleOption<loDevInfo>() {
  DisplayBuildInfo();
  Terminate();
  return false;
}

bool TApp::HandleGivenOption(TLauncherOptionId id) {
  // One handler per row, in the table's order: made from the table, so no row can be left out.
  using Handler = bool (TApp::*)();
  static constexpr auto kHandlers = []<std::size_t... I>(std::index_sequence<I...>) {
    return std::array<Handler, sizeof...(I)>{
        &TApp::HandleOption<static_cast<TLauncherOptionId>(I)>...};
  }
  (std::make_index_sequence<kLauncherOptions.size()>{});
  return (this->*kHandlers[static_cast<std::size_t>(id)])();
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
  // Where the shell itself waits a moment for a handler to fail (POSIX), that is part of the
  // wait the time-out limits.
  info.WaitTimeout = AppParams.WaitFor != wfNone ? platform::WaitMilliseconds(AppParams.WaitTime)
                                                 : platform::kInfinite;

  // What was written so far must come before anything the started program writes.
  WriteMessage([] { FlushOutput(); });
  const bool ok = Shell->Execute(info);
  // A null handle (the shell handed the item to a running program) is neither waited on nor
  // closed.
  const ProcessHandleCloser closer(*Shell, info.Process);

  if (ok) {
    if (info.Process != nullptr && AppParams.WaitFor != wfNone) {
      const std::uint32_t timeout = platform::WaitMilliseconds(AppParams.WaitTime);
      if (AppParams.WaitFor == wfFinish) {
        (void)Shell->WaitForProcess(info.Process, timeout);
      } else if (AppParams.WaitFor == wfIdle) {
        (void)Shell->WaitForInputIdle(info.Process, timeout);
      }
    }
    ExitCode = 0;
    return;
  }

  const std::int32_t shellCode = info.InstApp >= std::numeric_limits<std::int32_t>::min() &&
                                         info.InstApp <= std::numeric_limits<std::int32_t>::max()
                                     ? static_cast<std::int32_t>(info.InstApp)
                                     : 0;
  if (IsShellError(shellCode)) {
    ShowMessage(lmShellError, {Int32ToStr(shellCode), ShellErrorStr(shellCode)});
    ExitCode = shellCode;
    return;
  }
  const std::uint32_t lastError = Shell->LastError();
  if (lastError != 0) {
    ShowMessage(lmSystemError, {UInt32ToStr(lastError), Shell->ErrorText(lastError)});
    ExitCode = static_cast<std::int32_t>(lastError);
    return;
  }
  ExitCode = 1;
}

// The help and the banner are what the user asked for: written out before the run ends, so that
// a failed write ends it with the top-level report and status 1.
void TApp::DisplayHelpAndExit(std::int32_t exitCode) {
  DisplayBanner();
  DisplayUsage();
  DisplayOptions();
  DisplayExtraInfo();
  DisplayExamples();
  FlushOutput();
  SetExitCodeAndTerminate(exitCode);
}

// The usage after a parse error is a message: the status stays the one given.
void TApp::DisplayShortUsageAndExit(std::u16string_view message, std::int32_t exitCode) {
  WriteMessage([this, message] {
    if (!message.empty()) WriteText(CopyToString(message) + u"\r\n");
    DisplayUsage();
    DisplayHintTryHelp();
  });
  SetExitCodeAndTerminate(exitCode);
}

void TApp::DisplayBannerAndExit(std::int32_t exitCode) {
  DisplayBanner();
  FlushOutput();
  SetExitCodeAndTerminate(exitCode);
}

void TApp::DisplayError(std::u16string_view message) const {
  WriteMessage([this, message] { TRKConsoleApp::DisplayError(message); });
}

void TApp::DisplayWarning(std::u16string_view message) const {
  WriteMessage([this, message] { TRKConsoleApp::DisplayWarning(message); });
}

void TApp::WriteMessageLine(std::u16string_view text) const {
  WriteMessage([text] { WriteColoredTextLine(text); });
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
    const std::u16string code = UInt32ToStr(lastError);
    const std::u16string text = platform::SystemErrorText(lastError);
    const std::u16string_view values[] = {code, text};
    std::size_t next = 0;
    report += MessagePartStr(LauncherMessage(lmSystemError).Parts[0], values, 2, next) + u"\r\n";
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
  std::unique_ptr<TApp> app;
  try {
    // Creation is guarded too: running out of memory here is reported like any other error.
    app = std::make_unique<TApp>();
    App = app.get();
    if (shell != nullptr) App->Shell = shell;
    App->OnTerminate = AppTerminateHandler;
    App->Init();
    App->Run();
    if (App != nullptr && !AppDoneRun) {
      App->Done();
      AppDoneRun = true;
    }
    // What is left is messages (the information asked for was written out by its answer): a
    // failure to write them changes nothing.
    WriteMessage([] { FlushOutput(); });
  } catch (...) {
    ExitCode = 1;
    try {
      WriteTopLevelErrorReport(DescribeCurrentException());
    } catch (...) {
      // Building the report ran out of memory itself; the exit status still tells.
    }
  }
  // Nothing may reach the object through App while it is destroyed.
  App = nullptr;
  app.reset();
  return ExitCode;
}

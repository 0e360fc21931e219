#include "app/App.h"

#include <limits>
#include <utility>

#include "app/HelpTexts.h"
#include "app/LauncherOptions.h"
#include "app/Procs.h"
#include "app/Version.h"
#include <rkl/text/Console.h>
#include <rkl/text/Conversion.h>
#include <rkl/text/Errors.h>
#include <rkl/text/Strings.h>
#include <rkl/platform/Platform.h>
#include <rkl/platform/Shell.h>

using namespace rkl;

TApp* App = nullptr;
std::int32_t ExitCode = 0;
bool AppDoneRun = false;

namespace {

std::u16string Str(std::u16string_view text) { return std::u16string(text); }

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
  TRKCmdLineParser& clp = *CmdLineParser;
  // The system's own mode, in which the parser was built: Windows hands a program one command
  // line, which the parser splits by its own rules; POSIX hands over the arguments already
  // split, and each of them is taken exactly as it stands.
  clp.SetParsingMode(kPlatformParsingMode);
  clp.SetUsageFormat(TwoColumns);
  clp.SetAllowUnknownParams(true);

  const std::span<const TLauncherOption> options = kLauncherOptions;
  AddLauncherOptions(clp, options.first(kLauncherHelpOptionCount));

  const std::u16string mainSection = clp.OptionsUsageStr(u"  ", u"main", 110, u"  ", 30);
  const std::u16string infoSection = clp.OptionsUsageStr(u"  ", u"info", 110, u"  ", 30);
  OptionsText = u"\r\nOptions:\r\n" + mainSection + u"\r\n\r\nInfo:\r\n" + infoSection;

  // The hidden rest, registered once the sections are built.
  AddLauncherOptions(clp, options.subspan(kLauncherHelpOptionCount));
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
      DisplayError(u"Invalid value for the -w option: " + EscapeControlChars(value));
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
        AppParams.WaitTime = platform::kInfinite;
      } else if (!TryParseTimeInterval(value, AppParams.WaitTime, tiuMilliseconds)) {
        DisplayError(u"Invalid value for the -t option: " + EscapeControlChars(value));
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
      DisplayError(u"Invalid value for the -hwnd option!\r\n\"" + EscapeControlChars(value) +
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
  // Nothing may reach the object through App while it is destroyed.
  App = nullptr;
  app.reset();
  return ExitCode;
}

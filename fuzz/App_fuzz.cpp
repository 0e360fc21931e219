// The launcher's whole run - option registration, Parse, option processing and the launch -
// through the main block, with a fake shell and a recording console.
//
// Input: a flag byte (bits 0-2: how the fake shell answers, see kShellModes; bit 3: colours are
// allowed, as on a console), then the command line after the program path.
//
// Properties:
// - the exit status is one of the documented ones: 0, 1, 2 for parse errors, or the shell's or
//   the system's error number;
// - the output holds no control character but its line breaks, and no character that reorders
//   or breaks a line (U+200E, U+200F, U+202A-U+202E, U+2066-U+2069, U+2028, U+2029);
// - the output is one of the documented texts: an information display (help, banner, licence,
//   build information, none for the web pages), the parse errors with the short usage, one
//   invalid-value message, the top-level error report of a time-out too large, or the launch's
//   outcome - each possibly after the warning about "-t" without "-w";
// - the shell is asked at most once, only when no message ended the run, with the one free
//   argument as the file; a process handle it returns is closed exactly once, and waited on at
//   most once;
// - parse errors end the run with 2 exactly when the parser reports errors and either no build
//   information was asked for or an option lacks its value (--dev-info may stand in its place).
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "App.h"
#include "support/ConsoleRecorder.h"
#include "support/FakeShell.h"
#include "support/FuzzSupport.h"
#include "support/LauncherMessages.h"
#include <rkl/cmdline/CmdLineParser.h>
#include <rkl/text/Console.h>
#include <rkl/text/Strings.h>
#include <rkl/shell/Shell.h>
#include <rkl/platform/Platform.h>

using namespace rkl;

namespace {

constexpr std::u16string_view kProgram = u"tolvane.exe";
constexpr std::uint32_t kSystemError = 1223;
constexpr std::intptr_t kShellError = 31;
int gProcessObject = 0;

struct ShellMode {
  bool Succeed;
  bool ReturnsProcess;
  std::intptr_t InstApp;
  std::uint32_t LastError;
  std::int32_t ExitCode;  // of a launch in this mode
};
constexpr ShellMode kShellModes[] = {
    {true, true, 42, 0, 0},
    {true, false, 42, 0, 0},
    {false, false, kShellError, 0, static_cast<std::int32_t>(kShellError)},
    {false, false, 42, kSystemError, static_cast<std::int32_t>(kSystemError)},
    {false, false, 42, 0, 1},
};

// The tests' fake shell, set up to answer as `mode` says.
tests::FakeShell ShellFor(const ShellMode& mode) {
  tests::FakeShell shell;
  shell.Succeed = mode.Succeed;
  shell.InstApp = mode.InstApp;
  shell.Process = mode.ReturnsProcess ? &gProcessObject : nullptr;
  shell.LastErrorCode = mode.LastError;
  shell.ErrorTextOverride = u"system text";
  return shell;
}

struct Outcome {
  std::int32_t ExitCode = 0;
  std::u16string Out;
  tests::FakeShell Shell;
};

Outcome Run(std::u16string_view arguments, const ShellMode& mode, bool colorsAllowed) {
  std::u16string raw(kProgram);
  if (!arguments.empty()) raw += u" " + std::u16string(arguments);
  platform::SetStartupDataOverride(raw, SplitCommandLine(raw), std::u16string(kProgram));
  platform::SetLastErrorCode(0);
  Outcome outcome;
  outcome.Shell = ShellFor(mode);
  ConsoleRecorder device;
  const ConsoleState saved = InstallConsoleDevice(&device, colorsAllowed, 0x07);
  outcome.ExitCode = RunApplication(&outcome.Shell);
  RestoreConsoleState(saved);
  platform::ClearStartupDataOverride();
  outcome.Out = device.Text();
  return outcome;
}

bool StartsWith(std::u16string_view text, std::u16string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// The displays that do not depend on the command line, taken once from runs of the program.
struct Displays {
  // Help, banner, licence, build information and the two web pages, each with the number of
  // pages it opens.
  std::vector<std::pair<std::u16string, int>> Information;
  std::u16string ShortUsage;  // what follows the parse errors
};

const Displays& Reference() {
  static const Displays displays = [] {
    Displays d;
    const ShellMode& quiet = kShellModes[1];
    for (const char16_t* args : {u"", u"-V", u"--license", u"--dev-info", u"--home", u"--source"}) {
      const Outcome o = Run(args, quiet, false);
      if (o.ExitCode != 0 || o.Shell.ExecuteCalls != 0) {
        FuzzFail("the information display for " + Show(args) + " did not end with 0");
      }
      d.Information.emplace_back(o.Out, static_cast<int>(o.Shell.Opened.size()));
    }
    const Outcome bad = Run(u"-x", quiet, false);
    const std::u16string error = u"x - Unregistered option  (Position: 1)\r\n";
    if (bad.ExitCode != 2 || !StartsWith(bad.Out, error)) {
      FuzzFail("an unregistered option gave " + Show(bad.Out) + " and " +
               std::to_string(bad.ExitCode));
    }
    d.ShortUsage = bad.Out.substr(error.size());
    return d;
  }();
  return displays;
}

// One of the messages that end a run with 1 before the launch, or the report of a conversion
// error the time-out raised.
bool IsInvalidValueMessage(std::u16string_view rest) {
  for (const TLauncherMessage& message : kLauncherMessages) {
    if (message.When == mwInvalidValue && tests::MatchesMessage(rest, message)) return true;
  }
  return rest == u"EInvalidFloatOperation: Invalid floating point operation\r\n" ||
         rest == u"EFloatOverflow: Floating point overflow\r\n";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput input(data, size);
  const std::uint8_t flags = input.TakeByte();
  const std::u16string arguments = input.TakeRestAsText();
  const ShellMode& mode = kShellModes[(flags & 7) % std::size(kShellModes)];
  const bool colorsAllowed = (flags & 8) != 0;

  const Displays& reference = Reference();
  const Outcome o = Run(arguments, mode, colorsAllowed);
  const tests::FakeShell& shell = o.Shell;
  const std::size_t waits = shell.Waits.size();
  const std::size_t closes = shell.Closed.size();
  const std::size_t opened = shell.Opened.size();
  // Built only for a failure message.
  const auto what = [&] {
    return "arguments " + Show(arguments) + ", shell mode " + std::to_string(flags & 7) +
           ": exit " + std::to_string(o.ExitCode) + ", output\n" + Show(o.Out);
  };

  // The same command line through a parser of our own, for the errors and the free argument.
  std::u16string raw(kProgram);
  if (!arguments.empty()) raw += u" " + arguments;
  TRKCmdLineParser parser(raw, SplitCommandLine(raw));
  SetUpLauncherParser(parser, kPlatformParsingMode);
  parser.Parse();
  bool lacksValue = false;
  for (std::int32_t i = 0; i < parser.ErrorCount(); ++i) {
    lacksValue |= parser.GetError(i).Message == u"Option requires value";
  }
  const bool parseErrors = parser.ErrorCount() > 0 &&
                           (lacksValue || !parser.IsLongOptionExists(u"dev-info"));

  // Whatever the arguments hold, the output holds no control character but its line breaks,
  // and nothing that reorders a line or breaks it where text is laid out by direction.
  for (std::size_t i = 0; i < o.Out.size(); ++i) {
    const char16_t c = o.Out[i];
    const bool lineBreak = (c == u'\r' && i + 1 < o.Out.size() && o.Out[i + 1] == u'\n') ||
                           (c == u'\n' && i > 0 && o.Out[i - 1] == u'\r');
    FUZZ_CHECK(lineBreak || !(c < 0x20 || (c >= 0x7F && c <= 0x9F)),
               "control character " + std::to_string(c) + " in the output: " + what());
    FUZZ_CHECK(
        !((c >= 0x200E && c <= 0x200F) || (c >= 0x2028 && c <= 0x202E) ||
          (c >= 0x2066 && c <= 0x2069)),
        "direction or separator character " + std::to_string(c) + " in the output: " + what());
  }
  FUZZ_CHECK(shell.ExecuteCalls <= 1 && waits <= 1 && shell.OnlyTouched(&gProcessObject), what());
  FUZZ_CHECK(closes == (shell.ExecuteCalls == 1 && mode.ReturnsProcess ? 1 : 0),
             "process handle closed " + std::to_string(closes) + " times: " + what());
  FUZZ_CHECK(waits == 0 || (shell.ExecuteCalls == 1 && mode.Succeed && mode.ReturnsProcess),
             "waited without a started process: " + what());
  if (parseErrors) {
    FUZZ_CHECK(o.ExitCode == 2 && shell.ExecuteCalls == 0 &&
                   o.Out == parser.ErrorsStr() + u"\r\n" + reference.ShortUsage,
               "parse errors not reported as such: " + what());
    return 0;
  }
  if (shell.ExecuteCalls == 0 && o.ExitCode == 0) {
    bool information = false;
    for (const auto& [display, opens] : reference.Information) {
      information |= o.Out == display && opened == static_cast<std::size_t>(opens);
    }
    FUZZ_CHECK(information, "exit 0 without a launch, and no information display: " + what());
    return 0;
  }
  FUZZ_CHECK(opened == 0, "a web page opened: " + what());

  // After the -t warning, if any: the launch's outcome, or an invalid value.
  std::u16string_view rest = o.Out;
  const std::u16string warning = tests::PlainMessage(LauncherMessage(lmWaitTimeIgnored));
  if (StartsWith(rest, warning)) rest.remove_prefix(warning.size());
  if (shell.ExecuteCalls == 1) {
    FUZZ_CHECK(
        parser.UnknownParamCount() == 1 && shell.Request.File == parser.GetUnknownParam(0).Param,
        "launched " + Show(shell.Request.File) + ": " + what());
    std::u16string expected;
    if (mode.ExitCode == kShellError) {
      const TLauncherMessage& shellError = LauncherMessage(lmShellError);
      FUZZ_CHECK(tests::MatchesMessage(rest, shellError) &&
                     StartsWith(rest, tests::MessagePieces(shellError).front() + u"31: "),
                 "shell error message: " + what());
      expected = rest;
    } else if (mode.ExitCode == static_cast<std::int32_t>(kSystemError)) {
      expected = tests::PlainMessage(LauncherMessage(lmSystemError), {u"1223", u"system text"});
    }
    FUZZ_CHECK(o.ExitCode == mode.ExitCode && rest == expected, "launch outcome: " + what());
  } else {
    FUZZ_CHECK(o.ExitCode == 1 && IsInvalidValueMessage(rest), "undocumented outcome: " + what());
  }
  return 0;
}

#include "App.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "Utf.h"
#include "support/ConsoleRecorder.h"
#include "support/FakeShell.h"
#include "support/LauncherMessages.h"
#include <rkl/cmdline/CmdLineParser.h>
#include <rkl/text/Conversion.h>
#include <rkl/text/Errors.h>
#include <rkl/shell/Shell.h>

using namespace rkl;

namespace {

std::string U8(std::u16string_view text) { return platform::ToUtf8(text); }

// The texts written in colours other than the defaults (0x07), as "XX:text" in order.
std::vector<std::string> ColouredRuns(const ConsoleRecorder& console) {
  std::vector<std::string> runs;
  for (const ColoredRun& run : console.Runs(0x07)) {
    if (run.Attributes == 0x07) continue;
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02X:", static_cast<unsigned>(run.Attributes));
    runs.push_back(buf + U8(run.Text));
  }
  return runs;
}

using tests::FakeShell;

int gProcessObject = 0;
platform::ProcessHandle const kProcess = &gProcessObject;

// The program name as the system reports it; every test's command line starts with it.
constexpr char16_t kExePath[] = u"tolvane.exe";

class LauncherTest : public ::testing::Test {
 protected:
  void SetUp() override { platform::SetLastErrorCode(0); }
  void TearDown() override { platform::ClearStartupDataOverride(); }

  // Runs the main block on "tolvane.exe" + arguments (a raw command line, as typed).
  std::int32_t RunMain(std::u16string_view arguments) {
    std::u16string raw = kExePath;
    if (!arguments.empty()) raw += u" " + std::u16string(arguments);
    platform::SetStartupDataOverride(raw, SplitCommandLine(raw), kExePath);
    Console.Clear();
    return RunApplication(&Shell);
  }

  // Runs the main block on an argument list as the system hands it over (the program path
  // first); the raw line is its plain join, which the system's own mode never splits.
  std::int32_t RunMainArgv(std::vector<std::u16string> arguments) {
    arguments.insert(arguments.begin(), kExePath);
    std::u16string raw;
    for (const std::u16string& a : arguments) raw += (raw.empty() ? u"" : u" ") + a;
    platform::SetStartupDataOverride(raw, arguments, kExePath);
    Console.Clear();
    return RunApplication(&Shell);
  }

  // What reached the console once the output is flushed.
  std::string Output() {
    FlushOutput();
    return Console.Picture();
  }

  ConsoleRecorder Console;
  // Plain output (no console): messages without attribute changes, unless a test asks.
  ScopedConsoleDevice ConsoleSwap{Console, false, 0x07};
  FakeShell Shell;
};

// ---------------------------------------------------------------------------------------------
// The shell launch.

class ShellOperationTest : public LauncherTest {
 protected:
  void SetUp() override {
    LauncherTest::SetUp();
    platform::SetStartupDataOverride(u"tolvane.exe x", {u"tolvane.exe", u"x"}, kExePath);
    Launcher = std::make_unique<TApp>();
    Launcher->Shell = &Shell;
    Launcher->Init();
    ExitCode = -7;  // so that every branch must set it
  }
  void TearDown() override {
    Launcher.reset();
    LauncherTest::TearDown();
  }
  std::unique_ptr<TApp> Launcher;
};

TEST_F(ShellOperationTest, RequestCarriesEveryField) {
  Launcher->AppParams.WindowHandle = -1;
  Launcher->AppParams.Operation = u"runas";
  Launcher->AppParams.FileName = u"\"C:\\my dir\\a.exe\"";
  Launcher->AppParams.ShowCmd = 7;
  Launcher->PerformShellOperation();
  ASSERT_EQ(Shell.ExecuteCalls, 1);
  const platform::ShellExecuteInfo& r = Shell.Request;
  // NOCLOSEPROCESS | NOASYNC | DOENVSUBST.
  EXPECT_EQ(r.Mask, 0x340u);
  EXPECT_EQ(r.WindowHandle, -1);
  EXPECT_EQ(r.Verb, u"runas");
  EXPECT_EQ(r.File, u"\"C:\\my dir\\a.exe\"");
  EXPECT_EQ(r.Parameters, u"");
  EXPECT_EQ(r.Directory, u"");
  EXPECT_EQ(r.Show, 7);
  EXPECT_EQ(ExitCode, 0);
  EXPECT_EQ(Output(), "");
}

TEST_F(ShellOperationTest, SuccessWithoutWaitClosesTheHandle) {
  Shell.Process = kProcess;
  Launcher->AppParams.WaitTime = 5000;  // no wait: nothing for the shell to count it toward
  Launcher->PerformShellOperation();
  EXPECT_TRUE(Shell.Waits.empty());
  EXPECT_EQ(Shell.Request.WaitTimeout, platform::kInfinite);
  EXPECT_EQ(Shell.Closed, std::vector<platform::ProcessHandle>{kProcess});
  EXPECT_EQ(ExitCode, 0);
}

TEST_F(ShellOperationTest, WaitsWithTheTimeOut) {
  struct Case {
    TWaitFor WaitFor;
    std::uint64_t WaitTime;
    std::string Kind;
    std::uint32_t Milliseconds;
  };
  const Case cases[] = {
      {wfFinish, 4294967295u, "finish", platform::kInfinite},
      {wfFinish, 0, "finish", 0},
      {wfIdle, 5000, "idle", 5000},
      {wfFinish, 4294967294u, "finish", 4294967294u},
      // Longer than 32 bits can hold: no limit, not the low 32 bits (2^32 would be 0, an
      // immediate return).
      {wfFinish, 4294967296u, "finish", platform::kInfinite},
      {wfIdle, 4294967296u + 5000, "idle", platform::kInfinite},
      {wfFinish, ~std::uint64_t{0}, "finish", platform::kInfinite},
  };
  for (const Case& c : cases) {
    Shell.Waits.clear();
    Shell.Closed.clear();
    Shell.Process = kProcess;
    Launcher->AppParams.WaitFor = c.WaitFor;
    Launcher->AppParams.WaitTime = c.WaitTime;
    ExitCode = -7;
    Launcher->PerformShellOperation();
    ASSERT_EQ(Shell.Waits.size(), 1u) << c.WaitTime;
    EXPECT_EQ(Shell.Waits[0].Kind, c.Kind) << c.WaitTime;
    EXPECT_EQ(Shell.Waits[0].Process, kProcess);
    EXPECT_EQ(Shell.Waits[0].Milliseconds, c.Milliseconds) << c.WaitTime;
    // The shell is told the time-out too: a moment it waits itself is part of the wait.
    EXPECT_EQ(Shell.Request.WaitTimeout, c.Milliseconds) << c.WaitTime;
    EXPECT_EQ(Shell.Closed, std::vector<platform::ProcessHandle>{kProcess}) << c.WaitTime;
    EXPECT_EQ(ExitCode, 0) << c.WaitTime;
  }
}

TEST_F(ShellOperationTest, NullHandleIsNeitherWaitedOnNorClosed) {
  Launcher->AppParams.WaitFor = wfFinish;
  Launcher->PerformShellOperation();
  EXPECT_TRUE(Shell.Waits.empty());
  EXPECT_TRUE(Shell.Closed.empty());
  EXPECT_EQ(ExitCode, 0);
}

TEST_F(ShellOperationTest, FailureBranches) {
  struct Case {
    std::intptr_t InstApp;
    std::uint32_t LastError;
    std::string Message;
    std::int32_t ExitCode;
  };
  const Case cases[] = {
      {2, 0, "ShellExecute error no. 2: File not found\r\n", 2},
      // The shell's own code wins over the system's.
      {31, 5, "ShellExecute error no. 31: File association not available\r\n", 31},
      {32, 0, "ShellExecute error no. 32: Dynamic-link library not found\r\n", 32},
      {0, 1155, "OS Error No. 1155: text of 1155\r\n", 1155},
      {33, 2, "OS Error No. 2: text of 2\r\n", 2},
      // A code that does not fit 32 bits is no shell code either.
      {static_cast<std::intptr_t>(0x100000002LL), 0, "", 1},
      // Neither code: silent, exit status 1.
      {0, 0, "", 1},
  };
  for (const Case& c : cases) {
    Console.Clear();
    Shell.Succeed = false;
    Shell.InstApp = c.InstApp;
    Shell.LastErrorCode = c.LastError;
    ExitCode = -7;
    Launcher->PerformShellOperation();
    EXPECT_EQ(Output(), c.Message) << c.InstApp;
    EXPECT_EQ(ExitCode, c.ExitCode) << c.InstApp;
  }
}

TEST_F(ShellOperationTest, FailureMessageInErrorColours) {
  ConsoleSwap.Reinstall(true, 0x07);
  Shell.Succeed = false;
  Shell.InstApp = 2;
  Launcher->PerformShellOperation();
  // White on dark red, reset before the line break.
  EXPECT_EQ(Output(), "[0F][4F]ShellExecute error no. 2: File not found[07]\r\n");
}

TEST_F(ShellOperationTest, HandleOfAFailedCallIsClosedToo) {
  Shell.Succeed = false;
  Shell.InstApp = 2;
  Shell.Process = kProcess;
  Launcher->PerformShellOperation();
  EXPECT_EQ(Shell.Closed, std::vector<platform::ProcessHandle>{kProcess});
}

TEST_F(ShellOperationTest, NothingOnceTerminated) {
  Launcher->Terminate();
  Launcher->PerformShellOperation();
  EXPECT_EQ(Shell.ExecuteCalls, 0);
  EXPECT_EQ(ExitCode, -7);
  EXPECT_EQ(Output(), "");
}

// ---------------------------------------------------------------------------------------------
// The run: what a command line writes and which exit status it gives.

TEST_F(LauncherTest, MessagesAndExitStatus) {
  struct Case {
    std::u16string_view Arguments;
    std::int32_t ExitCode;
    std::string Output;
  };
  const Case cases[] = {
      {u"-s 12 a.txt", 1, "Invalid value for the -s option!\r\n"},
      // Even without FILE; and only the first invalid value is reported.
      {u"-s SW_MAX", 1, "Invalid value for the -s option!\r\n"},
      {u"-s bad -w none a.txt", 1, "Invalid value for the -s option!\r\n"},
      {u"-w NONE a.txt", 1,
       "Invalid value for the -w option: none\r\nExpected: finish OR idle\r\n"},
      // A free argument right after a bare -w is its value.
      {u"-w a.txt", 1, "Invalid value for the -w option: a.txt\r\nExpected: finish OR idle\r\n"},
      {u"-w -t 5X a.txt", 1,
       "Invalid value for the -t option: 5x\r\nCannot convert specified value to time.\r\n"},
      {u"-hwnd 0x12G a.txt", 1,
       "Invalid value for the -hwnd option!\r\n\"$12G\" is not a valid integer value!\r\n"},
      {u"-hwnd 0xZZ a.txt", 1,
       "Invalid value for the -hwnd option!\r\n\"$ZZ\" is not a valid integer value!\r\n"},
      {u"-o edit", 1, "File name/URL not specified!\r\n"},
      {u"a.txt b.txt", 1, "Only one file name/URL was expected!\r\n"},
      // A parse error wins over --help: the error list, the usage and the hint.
      {u"--help -x", 2, ""},
      {u"-V --license", 0, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RunMain(c.Arguments), c.ExitCode) << U8(c.Arguments);
    if (!c.Output.empty()) {
      EXPECT_EQ(Output(), c.Output) << U8(c.Arguments);
    }
    EXPECT_EQ(Shell.ExecuteCalls, 0) << U8(c.Arguments);
    EXPECT_EQ(App, nullptr);
    EXPECT_TRUE(AppDoneRun) << U8(c.Arguments);
  }
}

// Each message of the launcher's table, written where the run meets it: a message the table
// gains without a line here fails, and so does one the run writes differently from its row.
TEST_F(LauncherTest, EveryMessageOfTheTableIsWritten) {
  struct Case {
    TLauncherMessageId Id;
    std::u16string_view Arguments;
    std::intptr_t InstApp;  // the shell fails with it; 0: the shell succeeds
    std::uint32_t LastError;
  };
  const Case cases[] = {
      {lmInvalidShowCmd, u"-s 12 a.txt", 0, 0},
      {lmInvalidWait, u"-w none a.txt", 0, 0},
      {lmInvalidWaitTime, u"-w -t 5x a.txt", 0, 0},
      {lmInvalidWindowHandle, u"-hwnd 0xZZ a.txt", 0, 0},
      {lmNoFile, u"-o edit", 0, 0},
      {lmTooManyFiles, u"a.txt b.txt", 0, 0},
      {lmWaitTimeIgnored, u"-t 5s a.txt", 0, 0},
      {lmShellError, u"a.txt", 31, 0},
      {lmSystemError, u"a.txt", 42, 5},
  };
  for (const TLauncherMessage& message : kLauncherMessages) {
    const Case* found = nullptr;
    for (const Case& c : cases) found = c.Id == message.Id ? &c : found;
    ASSERT_NE(found, nullptr) << "no case for message " << static_cast<int>(message.Id);
    Shell.Succeed = found->InstApp == 0;
    Shell.InstApp = found->InstApp == 0 ? 42 : found->InstApp;
    Shell.LastErrorCode = found->LastError;
    const std::int32_t exitCode = RunMain(found->Arguments);
    const std::u16string out = platform::FromUtf8(Output());
    EXPECT_TRUE(tests::MatchesMessage(out, message)) << U8(found->Arguments) << ": " << U8(out);
    EXPECT_EQ(Shell.ExecuteCalls, message.When == mwInvalidValue ? 0 : 1) << U8(found->Arguments);
    if (message.When == mwInvalidValue) {
      EXPECT_EQ(exitCode, 1) << U8(found->Arguments);
    } else if (message.When == mwWarning) {
      EXPECT_EQ(exitCode, 0) << U8(found->Arguments);
    }
    Shell = FakeShell{};
  }
}

TEST_F(LauncherTest, ParseErrorShowsErrorsUsageAndHint) {
  EXPECT_EQ(RunMain(u"--help -x -o"), 2);
  const std::string out = Output();
  EXPECT_EQ(out.rfind("x - Unregistered option  (Position: 2)\r\n"
                      "o - Option requires value  (Position: 3)\r\n"
                      "\r\nUsage: tolvane FILE [-o Operation]",
                      0),
            0u)
      << out;
  EXPECT_NE(out.find("Options in square brackets are optional.\r\n"
                     "\r\nTry tolvane --help for more information.\r\n"),
            std::string::npos)
      << out;
  EXPECT_EQ(out.find("Options:"), std::string::npos);
}

TEST_F(LauncherTest, HelpForms) {
  RunMain(u"");
  const std::string noArgument = Output();
  EXPECT_EQ(noArgument.rfind("Tolvane 1.0 [", 0), 0u);
  for (std::u16string_view arguments : {u"-h", u"--help", u"-?"}) {
    EXPECT_EQ(RunMain(arguments), 0) << U8(arguments);
    EXPECT_EQ(Output(), noArgument) << U8(arguments);
  }
#ifdef _WIN32
  // A command line of only two quotes holds no argument.
  EXPECT_EQ(RunMain(u"\"\""), 0);
  EXPECT_EQ(Output(), noArgument);
#endif
  // The hidden options are not listed.
  EXPECT_EQ(noArgument.find("dev-info"), std::string::npos);
  EXPECT_EQ(noArgument.find("-?"), std::string::npos);
}

TEST_F(LauncherTest, HelpWordsInTheirColours) {
  // Yellow 0x0E, cyan 0x0B, dark yellow 0x06, lime 0x0A, light blue 0x09 on the default
  // background; the rest of the help in the default colours.
  ConsoleSwap.Reinstall(true, 0x07);
  EXPECT_EQ(RunMain(u""), 0);
  std::vector<std::string> expected = {
      // The usage line.
      "0E:FILE", "0B:Operation", "06:ShowCommand", "0A:finish", "0A:idle",
      // The help of -o, -p, -s and -w.
      "0B:open", "0E:FILE", "06:SW_SHOWNORMAL", "0A:finish", "0A:idle",
  // The extra information: the verbs as this system's shell lists them.
#ifdef _WIN32
      "0E:FILE", "0B:open", "0B:edit", "0B:explore", "0B:find", "0B:print", "0B:runas",
      "0B:properties",
      "09:https://learn.microsoft.com/en-us/windows/win32/api/shellapi/nf-shellapi-shellexecutew",
      "09:https://learn.microsoft.com/en-us/windows/win32/api/shellapi/"
      "ns-shellapi-shellexecuteinfow"};
#else
      "0E:FILE", "0B:open", "0B:edit", "0B:explore", "0B:print", "0B:runas", "0B:find",
      "0B:properties"};
#endif
  for (std::int32_t value = 0; value < kShowCmdCount; ++value) {
    TShowCmd showCmd;
    GetShowCmd(showCmd, value);
    for (const std::u16string& name : showCmd.Names) expected.push_back("06:" + U8(name));
  }
#ifdef _WIN32
  for (const char* run : {"09:https://learn.microsoft.com/en-us/windows/win32/api/winuser/"
                          "nf-winuser-showwindow#parameters",
                          "0A:finish", "0A:idle",
                          "09:https://learn.microsoft.com/en-us/windows/win32/api/synchapi/"
                          "nf-synchapi-waitforsingleobject",
                          "09:https://learn.microsoft.com/en-us/windows/win32/api/winuser/"
                          "nf-winuser-waitforinputidle"}) {
#else
  // The manual page, last.
  for (const char* run : {"0A:finish", "0A:idle", "09:man tolvane"}) {
#endif
    expected.push_back(run);
  }
  EXPECT_EQ(ColouredRuns(Console), expected);

  // The hint after a parse error: the command in white on black (0x0F), the rest plain.
  EXPECT_EQ(RunMain(u"-x"), 2);
  const std::vector<std::string> runs = ColouredRuns(Console);
  ASSERT_FALSE(runs.empty());
  EXPECT_EQ(runs.back(), "0F:tolvane --help");
  EXPECT_NE(
      Console.Picture().find("\r\nTry [0F][0F]tolvane --help[07] for more information.[07]\r\n"),
      std::string::npos)
      << Output();
}

TEST_F(LauncherTest, TheHelpDescribesItsOwnSystem) {
  EXPECT_EQ(RunMain(u"--help"), 0);
  const std::string out = Output();
  // The operations are the verbs of this system's shell, in its order, each with its text.
  const std::size_t from = out.find("\r\nOPERATIONS\r\n");
  const std::size_t to = out.find("\r\n---", from);
  ASSERT_NE(to, std::string::npos) << out;
  const std::string operations = out.substr(from, to - from);
  std::size_t at = 0;
  for (const platform::ShellVerb& verb : platform::ShellVerbs()) {
    at = operations.find("\r\n" + U8(verb.Verb) + "\r\n  ", at);
    ASSERT_NE(at, std::string::npos) << U8(verb.Verb) << " in\n" << operations;
  }
  EXPECT_EQ(operations.find('%'), std::string::npos) << operations;  // the program's name filled in
#ifdef _WIN32
  EXPECT_NE(operations.find("the Tolvane will fail"), std::string::npos) << operations;
#else
  // Nothing of it is Windows-only: its documentation, its programs, its dialogs, drive letters.
  for (const char* windows : {"microsoft", "Microsoft", "Notepad", "User Account Control", "UAC",
                              ":\\", "win.ini", "STARTUPINFO", "CreateProcess", "Z order"}) {
    EXPECT_EQ(out.find(windows), std::string::npos) << windows;
  }
  EXPECT_TRUE(out.ends_with("\r\n\r\nMore information: man tolvane\r\n")) << out;
  // What follows the options reads in 80 columns.
  std::size_t line = out.find("\r\n---");
  while (line != std::string::npos) {
    const std::size_t next = out.find("\r\n", line + 2);
    if (next == std::string::npos) break;
    EXPECT_LT(next - line - 2, 80u) << out.substr(line + 2, next - line - 2);
    line = next;
  }
#endif
}

#ifndef _WIN32
// A command line as a POSIX shell splits it: blanks part the words, quotes group them.
std::vector<std::u16string> ShellWords(std::u16string_view line) {
  std::vector<std::u16string> words;
  std::u16string word;
  bool inWord = false;
  char16_t quote = 0;
  for (const char16_t c : line) {
    if (quote != 0) {
      if (c == quote) {
        quote = 0;
      } else {
        word += c;
      }
    } else if (c == u'\'' || c == u'"') {
      quote = c;
      inWord = true;
    } else if (c == u' ') {
      if (inWord) words.push_back(std::move(word));
      word.clear();
      inWord = false;
    } else {
      word += c;
      inWord = true;
    }
  }
  if (inWord) words.push_back(std::move(word));
  return words;
}
#endif

TEST_F(LauncherTest, TheExamplesOfTheHelpAreLaunches) {
  EXPECT_EQ(RunMain(u"--help"), 0);
  const std::string help = Output();
  const std::string prefix = "\r\n    tolvane ";
  int examples = 0;
  for (std::size_t at = help.find(prefix); at != std::string::npos;
       at = help.find(prefix, at + 1)) {
    const std::size_t end = help.find("\r\n", at + prefix.size());
    const std::u16string arguments = platform::FromUtf8(
        help.substr(at + prefix.size(), end - at - prefix.size()));
    SCOPED_TRACE(U8(arguments));
    Shell = FakeShell();
#ifdef _WIN32
    EXPECT_EQ(RunMain(arguments), 0);
#else
    EXPECT_EQ(RunMainArgv(ShellWords(arguments)), 0);
#endif
    EXPECT_EQ(Shell.ExecuteCalls, 1);
    EXPECT_EQ(Output(), "");
    ++examples;
  }
  EXPECT_GT(examples, 0);
}

TEST_F(LauncherTest, VersionShowsOnlyTheBanner) {
  EXPECT_EQ(RunMain(u"--version --license"), 0);
  const std::string out = Output();
  EXPECT_EQ(out.find("Tolvane 1.0 ["), 0u);
  EXPECT_NE(out.find("] (2022.08.06)\r\n"
                     "Performs an operation on a specified file or directory or URL.\r\n"
                     "The Tolvane developers, https://tolvane.github.io\r\n"),
            std::string::npos);
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 3);
}

TEST_F(LauncherTest, LicenseNameInWhiteOnBlackThenTheText) {
  ConsoleSwap.Reinstall(true, 0x07);
  EXPECT_EQ(RunMain(u"--license"), 0);
  EXPECT_EQ(Output().rfind("[0F][0F]MIT License[07][07]\r\n"
                           "\r\nCopyright (c) 2022 The Tolvane developers\r\n\r\n"
                           "Permission is hereby granted",
                           0),
            0u)
      << Output();
}

TEST_F(LauncherTest, DevInfoWinsOverEverything) {
  EXPECT_EQ(RunMain(u"-x --help --dev-info -s bad"), 0);
  const std::string out = Output();
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 5) << out;
  EXPECT_EQ(out.rfind("Tolvane 1.0 [", 0), 0u) << out;
  EXPECT_NE(out.find("\r\nCompiler: "), std::string::npos) << out;
  EXPECT_NE(out.find("\r\nDEBUG: "), std::string::npos) << out;
  EXPECT_EQ(Shell.ExecuteCalls, 0);
}

// Where an option lacks its value, --dev-info may be a value taken from elsewhere: the command
// line is a parse error, not a request for the report.
TEST_F(LauncherTest, DevInfoInTheValueOfAnOptionIsAParseError) {
  const std::u16string_view lines[] = {u"/bin/echo -p --dev-info -w", u"a.txt -o --dev-info",
                                       u"-d --dev-info a.txt", u"--dev-info a.txt -t"};
  for (const std::u16string_view line : lines) {
    EXPECT_EQ(RunMain(line), 2) << U8(line);
    EXPECT_NE(Output().find(" - Option requires value  (Position: "), std::string::npos)
        << Output();
    EXPECT_EQ(Output().find("DEBUG: "), std::string::npos) << Output();
    EXPECT_EQ(Shell.ExecuteCalls, 0);
  }
  // An optional value is no such place: -w without one is a valid wait.
  EXPECT_EQ(RunMain(u"a.txt -w --dev-info"), 0);
  EXPECT_NE(Output().find("DEBUG: "), std::string::npos) << Output();
}

TEST_F(LauncherTest, WebPagesAreOpenedSilently) {
  Shell.OpenResult = 2;  // the page could not be opened: the launcher does not care
  EXPECT_EQ(RunMain(u"--home --source"), 0);
  EXPECT_EQ(Shell.Opened, std::vector<std::u16string>{u"https://tolvane.github.io"});
  EXPECT_EQ(RunMain(u"--source"), 0);
  EXPECT_EQ(Shell.Opened.back(), u"https://github.com/tolvane/tolvane");
  EXPECT_EQ(Output(), "");
}

// The information options are answered in their fixed order, whatever order they are given in:
// each pair shows what the earlier one shows alone.
TEST_F(LauncherTest, InformationOptionsAnswerInTheirOrder) {
  // In the order they are answered; the build information is left to DevInfoWinsOverEverything.
  const std::u16string_view answers[] = {u"--help",   u"-?", u"--home",
                                         u"--source", u"-V", u"--license"};
  const auto answer = [this](const std::u16string& arguments) {
    Shell = FakeShell();
    const std::int32_t status = RunMain(arguments);
    return std::to_string(status) + " " + Output() + " opened " +
           std::to_string(Shell.Opened.size()) + (Shell.Opened.empty() ? "" : U8(Shell.Opened[0]));
  };
  for (std::size_t i = 0; i < std::size(answers); ++i) {
    const std::string alone = answer(std::u16string(answers[i]));
    for (std::size_t j = i + 1; j < std::size(answers); ++j) {
      const std::u16string earlier(answers[i]);
      const std::u16string later(answers[j]);
      EXPECT_EQ(answer(earlier + u" " + later), alone) << U8(earlier + u" " + later);
      EXPECT_EQ(answer(later + u" " + earlier + u" a.txt"), alone) << U8(later + u" " + earlier);
    }
  }
}

// The launch options are taken in the table's order, not the command line's: of two invalid
// values only the first option's is reported.
TEST_F(LauncherTest, FirstInvalidLaunchOptionInTableOrderEndsTheRun) {
  struct Invalid {
    std::u16string_view Arguments;
    std::string Message;
  };
  // In the table's order. The time-out is looked at only with a wait, given valid here.
  const Invalid invalid[] = {
      {u"-s SW_MAX", "Invalid value for the -s option!\r\n"},
      {u"-w none", "Invalid value for the -w option: none\r\nExpected: finish OR idle\r\n"},
      {u"-w -t 5X",
       "Invalid value for the -t option: 5x\r\nCannot convert specified value to time.\r\n"},
      {u"-hwnd 0xZZ",
       "Invalid value for the -hwnd option!\r\n\"$ZZ\" is not a valid integer value!\r\n"},
  };
  for (std::size_t i = 0; i < std::size(invalid); ++i) {
    for (std::size_t j = i + 1; j < std::size(invalid); ++j) {
      if (i == 1 && j == 2) continue;  // one -w cannot be both invalid and a valid wait
      const std::u16string arguments = std::u16string(invalid[j].Arguments) + u" " +
                                       std::u16string(invalid[i].Arguments) + u" a.txt";
      EXPECT_EQ(RunMain(arguments), 1) << U8(arguments);
      EXPECT_EQ(Output(), invalid[i].Message) << U8(arguments);
      EXPECT_EQ(Shell.ExecuteCalls, 0) << U8(arguments);
    }
  }
}

TEST_F(LauncherTest, LaunchOptionsFillTheRequest) {
  struct Case {
    std::u16string_view Arguments;
    std::u16string File;
    std::int32_t Show;
    std::intptr_t WindowHandle;
    std::string Wait;  // "" for none, else kind and milliseconds
  };
  const Case cases[] = {
      {u"a.txt", u"a.txt", 1, 0, ""},
      {u"\"my file.txt\" -s minnoactive", u"\"my file.txt\"", 7, 0, ""},
      {u"-s SW_SHOWMINNOACTIVE a", u"a", 7, 0, ""},
      {u"a -w", u"a", 1, 0, "finish 4294967295"},
      {u"-w= a", u"a", 1, 0, "finish 4294967295"},
      {u"-w Finish a", u"a", 1, 0, "finish 4294967295"},
      {u"-w=FINISH -t 5s a", u"a", 1, 0, "finish 5000"},
      {u"-w=Idle -t=1.5m a", u"a", 1, 0, "idle 90000"},
      {u"-w -t INFINITE a", u"a", 1, 0, "finish 4294967295"},
      {u"-w -t 0 a", u"a", 1, 0, "finish 0"},
      {u"-w -t 50d a", u"a", 1, 0, "finish 4294967295"},  // 4320000000 ms: no limit
      {u"-hwnd 0x1F a", u"a", 1, 31, ""},
      {u"-hwnd $1F a", u"a", 1, 31, ""},
      {u"-hwnd 31 a", u"a", 1, 31, ""},
      {u"-hwnd 0XFFFFFFFF a", u"a", 1, -1, ""},
      {u"-hwnd=-5 a", u"a", 1, -5, ""},
  };
  for (const Case& c : cases) {
    Shell = FakeShell();
    Shell.Process = kProcess;
    EXPECT_EQ(RunMain(c.Arguments), 0) << U8(c.Arguments);
    ASSERT_EQ(Shell.ExecuteCalls, 1) << U8(c.Arguments);
    EXPECT_EQ(Shell.Request.File, c.File) << U8(c.Arguments);
    EXPECT_EQ(Shell.Request.Show, c.Show) << U8(c.Arguments);
    EXPECT_EQ(Shell.Request.WindowHandle, c.WindowHandle) << U8(c.Arguments);
    EXPECT_EQ(Shell.Request.Verb, u"open");
    std::string wait;
    for (const FakeShell::Wait& w : Shell.Waits)
      wait += w.Kind + " " + std::to_string(w.Milliseconds);
    EXPECT_EQ(wait, c.Wait) << U8(c.Arguments);
    EXPECT_EQ(Shell.Closed.size(), 1u);
    EXPECT_EQ(Output(), "") << U8(c.Arguments);
  }
}

#ifdef _WIN32
TEST_F(LauncherTest, TextOptionsAreHandedOnUnchangedButUnquoted) {
  EXPECT_EQ(RunMain(u"notepad -o RunAs -p \"C:\\Windows\\my hosts\" -d=%TEMP%"), 0);
  EXPECT_EQ(Shell.Request.Verb, u"RunAs");
  EXPECT_EQ(Shell.Request.File, u"notepad");
  EXPECT_EQ(Shell.Request.Parameters, u"C:\\Windows\\my hosts");
  EXPECT_EQ(Shell.Request.Directory, u"%TEMP%");
}
#else
// The system has taken its quotes off already: what quotes are left belong to the value.
TEST_F(LauncherTest, TextOptionsAreHandedOnAsTheSystemGaveThem) {
  EXPECT_EQ(RunMainArgv({u"notepad", u"-o", u"RunAs", u"-p", u"\"a b\" \"c d\"", u"-d=\"x\""}), 0);
  EXPECT_EQ(Shell.Request.Verb, u"RunAs");
  EXPECT_EQ(Shell.Request.File, u"notepad");
  EXPECT_EQ(Shell.Request.Parameters, u"\"a b\" \"c d\"");
  EXPECT_EQ(Shell.Request.Directory, u"\"x\"");
  EXPECT_EQ(RunMainArgv({u"\"name\"", u"-p", u"\"one two\""}), 0);
  EXPECT_EQ(Shell.Request.File, u"\"name\"");
  EXPECT_EQ(Shell.Request.Parameters, u"\"one two\"");
}

// Arguments were given, so this is no request for the help, whatever they hold.
TEST_F(LauncherTest, ArgumentsWithoutFileAreNoRequestForHelp) {
  for (const std::u16string& only :
       {std::u16string(), std::u16string(u"\t"), std::u16string(u"\"")}) {
    const std::int32_t status = RunMainArgv({only});
    if (only.empty()) {
      EXPECT_EQ(status, 1);
      EXPECT_EQ(Output(), "File name/URL not specified!\r\n");
      EXPECT_EQ(Shell.ExecuteCalls, 0);
    } else {
      // A tab or a quote is a name like any other.
      EXPECT_EQ(status, 0) << U8(only);
      EXPECT_EQ(Shell.Request.File, only);
    }
  }
  EXPECT_EQ(RunMainArgv({u"", u"-o", u"edit", u""}), 1);
  EXPECT_EQ(Output(), "File name/URL not specified!\r\n");
}
#endif

// User text in a message is shown, never obeyed: control characters come out as escapes and
// colour markup as its letters.
TEST_F(LauncherTest, EchoedValuesCannotDriveTheTerminal) {
  ConsoleSwap.Reinstall(true, 0x07);
  EXPECT_EQ(RunMain(u"-w=\x1b]2;x\x07\r\n a.txt"), 1);
  EXPECT_EQ(Output(),
            "[0F][4F]Invalid value for the -w option: \\x1b]2;x\\x07\\x0d\\x0a[07]\r\n"
            "Expected: [0A]finish[07] OR [0A]idle[07][07]\r\n");
  EXPECT_EQ(RunMain(u"-w -t=<color=red>\x9b"
                    u"5 a.txt"),
            1);
  EXPECT_EQ(Output(),
            "[0F][4F]Invalid value for the -t option: <color=red>\\x9b5[07]\r\n"
            "Cannot convert specified value to time.\r\n");
  EXPECT_EQ(RunMain(u"-hwnd=0x\x1b[2J a.txt"), 1);
  EXPECT_EQ(Output(),
            "[0F][4F]Invalid value for the -hwnd option![07]\r\n"
            "[0F][4F]\"$\\x1b[2J\" is not a valid integer value![07]\r\n");
  EXPECT_EQ(RunMain(u"-\x1b]0;t\x07 a.txt"), 2);
  EXPECT_EQ(Output().rfind("\\x1b]0;t\\x07 - Unregistered option  (Position: 1)\r\n", 0), 0u);
}

TEST_F(LauncherTest, TimeOutWithoutWaitIsIgnoredWithAWarning) {
  ConsoleSwap.Reinstall(true, 0x07);
  Shell.Process = kProcess;
  EXPECT_EQ(RunMain(u"-t 5s a.txt"), 0);
  EXPECT_EQ(Output(),
            "[0F][5F]The value given in the \"-t\" option will be ignored. Reason: \"-w\" option "
            "not specified.[07]\r\n");
  EXPECT_EQ(Shell.ExecuteCalls, 1);
  EXPECT_TRUE(Shell.Waits.empty());
}

TEST_F(LauncherTest, ShellFailureGivesItsCode) {
  Shell.Succeed = false;
  Shell.InstApp = 2;
  EXPECT_EQ(RunMain(u"missing.txt"), 2);
  EXPECT_EQ(Output(), "ShellExecute error no. 2: File not found\r\n");
}

// ---------------------------------------------------------------------------------------------
// What escapes the run reaches the top-level report.

TEST_F(LauncherTest, RaisedConversionErrorGivesTheReport) {
  EXPECT_EQ(RunMain(u"-w -t 1e300d a.txt"), 1);
  EXPECT_EQ(Output(), "EInvalidFloatOperation: Invalid floating point operation\r\n");
  EXPECT_EQ(RunMain(u"-w -t 1e301d a.txt"), 1);
  EXPECT_EQ(Output(), "EFloatOverflow: Floating point overflow\r\n");
  EXPECT_EQ(Shell.ExecuteCalls, 0);
  EXPECT_EQ(App, nullptr);
}

TEST_F(LauncherTest, FailedWriteGivesTheReportWithTheSystemError) {
  Console.FailNextFlush = true;
  Console.FailureCode = 28;
  EXPECT_EQ(RunMain(u"-V"), 1);
  const std::u16string text = platform::SystemErrorText(28);
  EXPECT_EQ(
      Console.Text(),
      u"EInputOutputError: Cannot write to standard output\r\nOS Error No. 28: " + text + u"\r\n");
  EXPECT_EQ(App, nullptr);
}

// A message that cannot be written changes nothing: the launch happens and the status is the
// run's. Only the information asked for, unwritten, makes the status 1.
TEST_F(LauncherTest, FailedWritesChangeOnlyTheAnswersToInformation) {
  struct Case {
    std::u16string_view Arguments;
    bool ShellFails;
    std::int32_t Status;
    int Launches;
  };
  const Case cases[] = {
      {u"-t 5s a.txt", false, 0, 1},
      {u"a.txt -w", false, 0, 1},
      {u"missing.txt", true, 2, 1},
      {u"-x a.txt", false, 2, 0},
      {u"a.txt -p", false, 2, 0},
      {u"-s bad a.txt", false, 1, 0},
      {u"-w none a.txt", false, 1, 0},
      {u"-w -t 5X a.txt", false, 1, 0},
      {u"a.txt b.txt", false, 1, 0},
      {u"--home", false, 0, 0},
      {u"-V", false, 1, 0},
      {u"--help", false, 1, 0},
      {u"", false, 1, 0},
      {u"--license", false, 1, 0},
      {u"--dev-info", false, 1, 0},
  };
  for (const bool colors : {false, true}) {
    ConsoleSwap.Reinstall(colors, 0x07);
    for (const bool everyWrite : {false, true}) {
      for (const Case& c : cases) {
        Shell = FakeShell();
        Shell.Process = kProcess;
        Shell.Succeed = !c.ShellFails;
        Shell.InstApp = c.ShellFails ? 2 : 42;
        Console.FailFlushes = !everyWrite;
        Console.FailWrites = everyWrite;
        EXPECT_EQ(RunMain(c.Arguments), c.Status)
            << U8(c.Arguments) << (colors ? " (colours)" : "") << (everyWrite ? " (writes)" : "");
        EXPECT_EQ(Shell.ExecuteCalls, c.Launches) << U8(c.Arguments);
        EXPECT_EQ(App, nullptr);
      }
    }
  }
  Console.FailFlushes = false;
  Console.FailWrites = false;
}

// ---------------------------------------------------------------------------------------------
// Early termination.

TEST_F(LauncherTest, TerminationRunsDoneAtOnceAndKeepsTheObject) {
  platform::SetStartupDataOverride(u"tolvane.exe -s bad", {u"tolvane.exe", u"-s", u"bad"},
                                   kExePath);
  TApp app;
  App = &app;
  AppDoneRun = false;
  app.OnTerminate = AppTerminateHandler;
  app.Shell = &Shell;
  app.Init();
  ASSERT_NE(app.OperationList, nullptr);
  app.Run();
  // Done ran from inside the run, while the object was still in use.
  EXPECT_TRUE(app.Terminated());
  EXPECT_TRUE(AppDoneRun);
  EXPECT_EQ(app.OperationList, nullptr);
  EXPECT_EQ(app.ShowCmdList, nullptr);
  EXPECT_EQ(app.WaitForList, nullptr);
  EXPECT_EQ(ExitCode, 1);
  EXPECT_EQ(Shell.ExecuteCalls, 0);
  // A second termination does not run Done again; Done itself skips absent lists.
  app.Terminate();
  app.Done();
  App = nullptr;
}

// ---------------------------------------------------------------------------------------------
// The -hwnd integer rule.

TEST(TryStrToInt32Test, Forms) {
  struct Case {
    std::u16string_view Text;
    bool Ok;
    std::int32_t Value;
  };
  const Case cases[] = {
      // Decimal, with sign and leading blanks.
      {u"31", true, 31},
      {u"  31", true, 31},
      {u"+31", true, 31},
      {u"-31", true, -31},
      {u"0", true, 0},
      {u"007", true, 7},
      {u"2147483647", true, 2147483647},
      {u"-2147483648", true, -2147483647 - 1},
      {u"2147483648", false, 0},
      {u"-2147483649", false, 0},
      {u"99999999999", false, 0},
      // Hexadecimal marks.
      {u"$1F", true, 31},
      {u"x1f", true, 31},
      {u"X1F", true, 31},
      {u"0x1F", true, 31},
      {u"0X1f", true, 31},
      {u"-$10", true, -16},
      {u"+0x10", true, 16},
      {u"$7FFFFFFF", true, 2147483647},
      {u"$80000000", true, -2147483647 - 1},
      {u"$FFFFFFFF", true, -1},
      {u"-$FFFFFFFF", true, 1},
      {u"$00000001", true, 1},
      {u"$100000000", false, 0},
      // Malformed.
      {u"", false, 0},
      {u" ", false, 0},
      {u"-", false, 0},
      {u"$", false, 0},
      {u"0x", false, 0},
      {u"$12G", false, 0},
      {u"31 ", false, 0},
      {u"3 1", false, 0},
      {u"\t31", false, 0},
      {u"1.5", false, 0},
      {u"--1", false, 0},
      {u"- 1", false, 0},
      {u"$-1", false, 0},
  };
  for (const Case& c : cases) {
    std::int32_t value = 12345;
    EXPECT_EQ(TryStrToInt32(c.Text, value), c.Ok) << U8(c.Text);
    EXPECT_EQ(value, c.Ok ? c.Value : 12345) << U8(c.Text);
  }
}

}  // namespace

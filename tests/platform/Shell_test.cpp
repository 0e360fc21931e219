// Real launches of the probe program through the system's shell, natively and (the same
// source) in the Windows build under Wine.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "Utf.h"
#include "probe/ProbeLog.h"
#include <rkl/shell/Shell.h>
#include <rkl/platform/Platform.h>

using namespace rkl;

namespace {

namespace fs = std::filesystem;
using platform::ShellExecuteInfo;
using Clock = std::chrono::steady_clock;

// The no-close-process bit makes Execute hand back a process handle in Info.Process, which the
// tests wait on and must close. The environment bit asks for %NAME% references in the file and
// directory to be replaced.
constexpr std::uint32_t kLauncherMask = platform::kSeeMaskNoCloseProcess |
                                        platform::kSeeMaskNoAsync | platform::kSeeMaskDoEnvSubst;
constexpr std::uint32_t kWaitObject0 = 0;
constexpr std::uint32_t kWaitTimeout = 258;

// Changes this process's own environment. The probe sees a value by inheriting it at launch, so
// every call has to come before Execute.
void SetEnv(const char* name, const std::string& value) {
#ifdef _WIN32
  _putenv_s(name, value.c_str());
#else
  setenv(name, value.c_str(), 1);
#endif
}

void UnsetEnv(const char* name) {
#ifdef _WIN32
  // On Windows an empty value removes the variable, which matches unsetenv.
  _putenv_s(name, "");
#else
  unsetenv(name);
#endif
}

std::u16string Text(const fs::path& path) {
  // The bytes need a named variable because the view passed to FromUtf8 only points into them. The
  // cast is needed since u8string yields char8_t.
  const std::u8string bytes = path.u8string();
  return platform::FromUtf8(
      std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// Gives each test its own directory and probe log, and passes settings to the probe through
// environment variables.
class ShellLaunchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The test name plus the clock's tick count keeps directories of repeated runs apart, so a log
    // never starts with records from an earlier run.
    Dir_ = fs::temp_directory_path() / ("tolvane-shell-" + std::string(info->name()) + "-" +
                                        std::to_string(Clock::now().time_since_epoch().count()));
    fs::create_directories(Dir_);
    Log_ = Dir_ / "probe.log";
    SetEnv("TOLVANE_PROBE_LOG", Log_.string());
    // Clears values an earlier test may have set, such as the exit status 7, which would otherwise
    // reach the next probe.
    UnsetEnv("TOLVANE_PROBE_SLEEP_MS");
    UnsetEnv("TOLVANE_PROBE_EXIT");
  }

  void TearDown() override {
    UnsetEnv("TOLVANE_PROBE_LOG");
    UnsetEnv("TOLVANE_PROBE_SLEEP_MS");
    // With an error code, a failed removal neither throws nor fails the test.
    std::error_code ignored;
    fs::remove_all(Dir_, ignored);
  }

  static ShellExecuteInfo ProbeRequest(std::u16string parameters = u"") {
    ShellExecuteInfo info;
    info.Mask = kLauncherMask;
    info.Verb = u"open";
    info.File = probe::ProbePath();
    info.Parameters = std::move(parameters);
    info.Show = 1;
    return info;
  }

  // Launches, waits for the end, closes; returns the one record the probe left.
  probe::Record RunToEnd(ShellExecuteInfo info) {
    // The checks here are EXPECT, not ASSERT, because ASSERT needs a function returning void. The
    // request is a copy, so the caller's Process field stays unchanged.
    platform::Shell& shell = platform::SystemShell();
    EXPECT_TRUE(shell.Execute(info))
        << "InstApp " << info.InstApp << ", error " << shell.LastError();
    // By the ShellExecute convention, values above 32 mean success and lower ones are error codes,
    // such as 2 for a missing file.
    EXPECT_GT(info.InstApp, 32);
    if (info.Process == nullptr) return {};
    EXPECT_EQ(shell.WaitForProcess(info.Process, platform::kInfinite), kWaitObject0);
    EXPECT_TRUE(shell.CloseProcess(info.Process));
    // The log is read only after the wait, when the probe has finished writing. An empty log
    // yields a default record, so front() is never called on an empty vector.
    const std::vector<probe::Record> records = probe::ReadLog(Log_);
    EXPECT_EQ(records.size(), 1u);
    return records.empty() ? probe::Record() : records.front();
  }

  fs::path Dir_;
  fs::path Log_;
};

TEST_F(ShellLaunchTest, WithoutWaitTheCallReturnsWhileTheProbeStillRuns) {
  SetEnv("TOLVANE_PROBE_SLEEP_MS", "1500");
  platform::Shell& shell = platform::SystemShell();
  ShellExecuteInfo info = ProbeRequest();
  ASSERT_TRUE(shell.Execute(info)) << shell.LastError();
  ASSERT_NE(info.Process, nullptr);
  // The probe may not have written anything yet, so an empty log passes too; only a record already
  // marked as ended fails.
  for (const probe::Record& r : probe::ReadLog(Log_)) EXPECT_FALSE(r.Ended);
  // Clean up: let it finish, so that nothing is left running.
  EXPECT_EQ(shell.WaitForProcess(info.Process, platform::kInfinite), kWaitObject0);
  EXPECT_TRUE(shell.CloseProcess(info.Process));
}

TEST_F(ShellLaunchTest, FinishWaitReturnsAfterTheProbeEnded) {
  SetEnv("TOLVANE_PROBE_SLEEP_MS", "300");
  SetEnv("TOLVANE_PROBE_EXIT", "7");  // the child's exit status is no failure of the launch
  const probe::Record record = RunToEnd(ProbeRequest());
  EXPECT_TRUE(record.Ended);
}

TEST_F(ShellLaunchTest, WaitTimeOutReturnsBeforeTheProbeEnds) {
  SetEnv("TOLVANE_PROBE_SLEEP_MS", "3000");
  platform::Shell& shell = platform::SystemShell();
  ShellExecuteInfo info = ProbeRequest();
  ASSERT_TRUE(shell.Execute(info)) << shell.LastError();
  ASSERT_NE(info.Process, nullptr);
  const Clock::time_point start = Clock::now();
  EXPECT_EQ(shell.WaitForProcess(info.Process, 300), kWaitTimeout);
  // The bound lies between the 300 ms timeout and the probe's 3000 ms sleep, so a slow machine
  // passes but a wait for the probe's end does not.
  EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(2500));
  // A zero timeout only polls, and shows the handle is still usable after a timed-out wait.
  EXPECT_EQ(shell.WaitForProcess(info.Process, 0), kWaitTimeout);
  EXPECT_TRUE(shell.CloseProcess(info.Process));
}

TEST_F(ShellLaunchTest, MissingFileIsFileNotFound) {
  platform::Shell& shell = platform::SystemShell();
  ShellExecuteInfo info = ProbeRequest();
  info.File = Text(Dir_ / "no-such-program.exe");
  EXPECT_FALSE(shell.Execute(info));
  EXPECT_EQ(info.InstApp, 2);  // SE_ERR_FNF
  EXPECT_EQ(info.Process, nullptr);
}

TEST_F(ShellLaunchTest, ParametersAreSplitByTheWindowsRules) {
  // Blanks, quotes and backslashes, as CommandLineToArgvW (and the Windows C runtime) read
  // them; none of them depends on where the two disagree.
  const std::u16string parameters =
      u"plain \"with blank\" \"say \\\"hi\\\"\" a\"b c\"d back\\\\slash \"tail\\\\\" \"\" tab\tsep "
      u"\u00e9t\u00e9 \u65e5\u672c\U0001F600";
  // Two backslashes before a plain letter stay two, while the two before the closing quote of
  // "tail\\" become one and the quote ends the run. The pair "" yields an empty argument.
  const std::vector<std::u16string> expected = {
      u"plain", u"with blank", u"say \"hi\"", u"ab cd",         u"back\\\\slash",         u"tail\\",
      u"",      u"tab",        u"sep",        u"\u00e9t\u00e9", u"\u65e5\u672c\U0001F600"};
  const probe::Record record = RunToEnd(ProbeRequest(parameters));
  EXPECT_EQ(record.Arguments, expected);
  // The message is evaluated only on failure, so front() runs only when the list has an entry.
  EXPECT_TRUE(record.InheritedDescriptors.empty())
      << "descriptor " << record.InheritedDescriptors.front();
}

TEST_F(ShellLaunchTest, WorkingDirectoryReachesTheProbe) {
  const fs::path work = Dir_ / "work dir";
  fs::create_directories(work);
  ShellExecuteInfo info = ProbeRequest();
  info.Directory = Text(work);
  const probe::Record record = RunToEnd(info);
  std::error_code error;
  // Compares the directories themselves rather than their spelling, so a temporary path reached
  // through a symbolic link still matches.
  EXPECT_TRUE(fs::equivalent(fs::path(platform::ToUtf8(record.WorkingDirectory)), work, error))
      << platform::ToUtf8(record.WorkingDirectory);
}

TEST_F(ShellLaunchTest, EnvironmentReferencesInFileAndDirectoryAreExpanded) {
  SetEnv("TOLVANE_TEST_PROBE_DIR",
         fs::path(platform::ToUtf8(probe::ProbePath())).parent_path().string());
  SetEnv("TOLVANE_TEST_WORK", Dir_.string());
  ShellExecuteInfo info = ProbeRequest(u"%TOLVANE_TEST_WORK%");  // parameters are not expanded
  const std::u16string name = Text(fs::path(platform::ToUtf8(probe::ProbePath())).filename());
  info.File = u"%TOLVANE_TEST_PROBE_DIR%" + std::u16string(1, platform::PathSeparator()) + name;
  info.Directory = u"%TOLVANE_TEST_WORK%";
  const probe::Record record = RunToEnd(info);
  EXPECT_EQ(record.Arguments, std::vector<std::u16string>{u"%TOLVANE_TEST_WORK%"});
  std::error_code error;
  EXPECT_TRUE(fs::equivalent(fs::path(platform::ToUtf8(record.WorkingDirectory)), Dir_, error));
  // TearDown does not clear these two names, so the test removes them itself.
  UnsetEnv("TOLVANE_TEST_PROBE_DIR");
  UnsetEnv("TOLVANE_TEST_WORK");
}

}  // namespace

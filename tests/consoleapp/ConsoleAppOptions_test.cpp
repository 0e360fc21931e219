// Tests of the framework's answers to options described with TRKOptions, of ErrorsToStdErr, and
// of the definition list's bound on empty lines.
#include <rkl/consoleapp/ConsoleApp.h>

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>

#include "support/ConsoleRecorder.h"
#include <rkl/cmdline/Options.h>
#include <rkl/consoleapp/DefinitionList.h>
#include <rkl/platform/Platform.h>

using namespace rkl;

namespace {

#ifdef _WIN32
constexpr char16_t kExePath[] = u"C:\\tools\\count.exe";
#else
constexpr char16_t kExePath[] = u"/opt/tools/count.exe";
#endif

// A small tool: one count, one file, help and version, started with `args`.
class ToolTest : public ::testing::Test {
 protected:
  // The override outlives the test object's own state, so it is cleared here or the next test
  // would start with this program path and command line.
  void TearDown() override { platform::ClearStartupDataOverride(); }

  // Returns what ParseOptions answers: no value when the program should go on, otherwise the exit
  // status, 0 after help or version and 2 after errors.
  std::optional<int> Run(std::u16string args, bool toStdErr = false) {
    platform::SetStartupDataOverride(u"count.exe " + args, {kExePath}, kExePath);
    TRKConsoleApp app(u"count");
    app.SetTrimExtFromExeName(true);
    app.SetAppFullNameFormat(u"%AppName% %MajorVersion%.%MinorVersion%");
    app.BannerFormat = u"%AppFullName%";
    app.HintText = u"Try \"count --help\".";
    app.ErrorsToStdErr = toStdErr;
    // The override's argument vector holds just the program path, so the parser has to split the
    // raw line itself to find `args`.
    app.CmdLineParser->SetParsingMode(OwnSplitter);
    TRKOptions options(*app.CmdLineParser);
    options.UInt(u"n,count", Count).Help(u"How many.");
    options.Positional(u"FILE", File);
    options.HelpFlag();
    options.VersionFlag();
    const std::optional<int> result = app.ParseOptions(options);
    // Text still buffered must reach the recorder before the test reads it.
    FlushOutput();
    return result;
  }

  ConsoleRecorder Console;
  // Declared after Console because it refers to it: built later and destroyed first.
  ScopedConsoleDevice Swap{Console, false, 0x07};
  std::uint64_t Count = 1;
  std::u16string File;
};

TEST_F(ToolTest, TheRunGoesOnWithTheValues) {
  EXPECT_EQ(Run(u"-n 3 a.txt"), std::nullopt);
  EXPECT_EQ(Count, 3u);
  EXPECT_EQ(File, u"a.txt");
  EXPECT_EQ(Console.Text(), u"");
}

TEST_F(ToolTest, HelpVersionAndErrors) {
  EXPECT_EQ(Run(u"--help"), 0);
  EXPECT_EQ(Console.Text(),
            u"count 0.0\r\n"
            u"Usage: count [options] FILE\r\n"
            u"Options:\r\n"
            u"  -n, --count=COUNT  How many.\r\n"
            u"  -h, --help         Show this help.\r\n"
            u"  -V, --version      Show the version.\r\n");
  // The recorder keeps adding events, so without this the next check would also see the help text.
  Console.Events.clear();
  EXPECT_EQ(Run(u"-V"), 0);
  EXPECT_EQ(Console.Text(), u"count 0.0\r\n");
  Console.Events.clear();
  // Both faults are reported in one run: the misspelt option, and FILE, which nothing on the line
  // supplies.
  EXPECT_EQ(Run(u"--cuont=2"), 2);
  EXPECT_EQ(Console.Text(),
            u"Unknown option \"--cuont\"; did you mean --count?\r\n"
            u"Missing argument FILE\r\n"
            u"Try \"count --help\".\r\n");
}

TEST_F(ToolTest, ErrorsToStdErrLeaveStandardOutputAlone) {
  EXPECT_EQ(Run(u"--cuont=2", true), 2);
  EXPECT_EQ(Console.Text(), u"");
}

TEST(DefinitionListBoundTest, AHugeCountOfEmptyLinesIsBounded) {
  TRKDefinitionList list;
  list.AddDefinition(u"a", u"first");
  EXPECT_EQ(list.AsText(INT_MAX), list.AsText(0));  // nothing follows the only item
  list.AddDefinition(u"b", u"second");
  // Unbounded, this single gap would take 2 * 2147483647 characters.
  const std::u16string text = list.AsText(INT_MAX);
  std::u16string between;
  for (int i = 0; i < kDefinitionListMaxEmptyLines; ++i) between += u"\r\n";
  EXPECT_EQ(text, u"a\r\n  first\r\n" + between + u"b\r\n  second");
  // Of the three line breaks after "first", one ends its line and two are the empty lines asked
  // for.
  EXPECT_EQ(list.AsText(2), u"a\r\n  first\r\n\r\n\r\nb\r\n  second");
  // The estimate has to apply the same bound as the text.
  EXPECT_LT(list.TextLengthEstimate(INT_MAX), 10000u);
}

}  // namespace

#include <rkl/consoleapp/ConsoleApp.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "Utf.h"
#include "support/ConsoleRecorder.h"
#include "support/FakeShell.h"
#include <rkl/text/Errors.h>

using namespace rkl;

namespace {

std::string U8(std::u16string_view text) { return platform::ToUtf8(text); }

#ifdef _WIN32
constexpr char16_t kExePath[] = u"C:\\tools\\app.exe";
#else
constexpr char16_t kExePath[] = u"/opt/tools/app.exe";
#endif

// Every test runs against a fixed program path and command line and a recording console whose
// default colours are gray on black (0x07).
class ConsoleAppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetStartup(u"app", kExePath);
    Device.CodePage = 850;  // before the installation, which saves the device's code page
    Swap.emplace(Device, true, 0x07);
  }
  void TearDown() override {
    Swap.reset();
    platform::ClearStartupDataOverride();
  }

  static void SetStartup(std::u16string rawCommandLine, std::u16string exePath) {
    platform::SetStartupDataOverride(std::move(rawCommandLine), {exePath}, exePath);
  }

  // An application with the launcher's kind of identity.
  static void FillIdentity(TRKConsoleApp& app) {
    app.AppName = u"Tolvane";
    app.AppVersion.Major = 1;
    app.AppVersion.Minor = 0;
    app.AppDate = platform::LocalDateTime{2022, 8, 6};
    app.Description = u"Performs a shell operation.";
    app.Author = u"R. Kell";
    app.HomePage = u"https://example.org/tolvane";
  }

  static std::u16string Os() { return std::u16string(platform::OSShortName()); }

  ConsoleRecorder Device;
  std::optional<ScopedConsoleDevice> Swap;
};

// --- Creation, destruction, run state -----------------------------------------------------------

TEST_F(ConsoleAppTest, CreationDefaults) {
  TRKConsoleApp app(u"TApp");
  EXPECT_EQ(U8(app.AppName), "TApp");
  EXPECT_EQ(U8(app.HintText), "Try \"app.exe --help\" for more information.");
  EXPECT_FALSE(app.Terminated());
  ASSERT_NE(app.CmdLineParser, nullptr);
  ASSERT_NE(app.Logger, nullptr);
  EXPECT_TRUE(app.Logger->Items.empty());

  // The hint was made before the extension could be switched off and keeps it.
  app.SetTrimExtFromExeName(true);
  EXPECT_EQ(U8(app.ExeShortName()), "app");
  EXPECT_EQ(U8(app.HintText), "Try \"app.exe --help\" for more information.");
}

TEST_F(ConsoleAppTest, AppDateIsTheDateAtCreationUntilSet) {
  const auto dateText = [](const platform::LocalDateTime& d) {
    TRKConsoleApp probe;
    probe.AppDate = d;
    return probe.AppDateStr();
  };
  // Taken again if midnight passed while the object was made.
  for (int attempt = 0; attempt < 3; ++attempt) {
    const std::u16string before = dateText(platform::CurrentLocalDateTime());
    TRKConsoleApp app;
    const std::u16string after = dateText(platform::CurrentLocalDateTime());
    if (before != after) continue;
    EXPECT_EQ(U8(app.AppDateStr()), U8(before));
    app.AppDate = platform::LocalDateTime{2022, 8, 6};
    EXPECT_EQ(U8(app.AppDateStr()), "2022.08.06");
    break;
  }
}

TEST_F(ConsoleAppTest, DestructionRestoresTheCodePageOnlyWhenAsked) {
  Device.CodePage = 65001;  // something changed it after start (saved: 850)
  { TRKConsoleApp app; }
  EXPECT_EQ(Device.CodePageSets, std::vector<std::uint32_t>{850});

  Device.CodePageSets.clear();
  Device.CodePage = 65001;
  {
    TRKConsoleApp app;
    app.RestoreCodePageOnExit = false;
  }
  EXPECT_TRUE(Device.CodePageSets.empty());
}

int gTerminateCalls = 0;
void CountTerminate() { ++gTerminateCalls; }

TEST_F(ConsoleAppTest, TerminateSetsTheFlagAndCallsTheHandlerOnce) {
  TRKConsoleApp plain;
  plain.Terminate();
  EXPECT_TRUE(plain.Terminated());

  gTerminateCalls = 0;
  TRKConsoleApp app;
  app.OnTerminate = CountTerminate;
  app.Terminate();
  EXPECT_TRUE(app.Terminated());
  EXPECT_EQ(gTerminateCalls, 1);
}

// --- The program's own command line -------------------------------------------------------------

TEST_F(ConsoleAppTest, ExeShortName) {
  struct Case {
    std::u16string path;
    std::string name, trimmed;
  };
  const std::vector<Case> cases = {
#ifdef _WIN32
      {u"C:\\tools\\app.exe", "app.exe", "app"},
      {u"C:\\tools\\app", "app", "app"},
      {u"C:\\tools\\a.b.exe", "a.b.exe", "a.b"},
      {u"C:\\tools.d\\app", "app", "app"},  // a dot in the folder is no extension
      {u"C:app.exe", "app.exe", "app"},     // drive without a folder
      {u"app.exe", "app.exe", "app"},
#else
      {u"/opt/tools/app.exe", "app.exe", "app"},
      {u"/usr/local/bin/tolvane", "tolvane", "tolvane"},
      {u"/opt/tools/a.b.exe", "a.b.exe", "a.b"},
      {u"/opt/tools.d/app", "app", "app"},  // a dot in the folder is no extension
      {u"/opt/x/a:b", "a:b", "a:b"},        // a colon is an ordinary character here
      {u"app.exe", "app.exe", "app"},
#endif
  };
  for (const Case& c : cases) {
    SetStartup(u"app", c.path);
    TRKConsoleApp app;
    EXPECT_EQ(U8(app.ExeShortName()), c.name) << U8(c.path);
    app.SetTrimExtFromExeName(true);
    EXPECT_EQ(U8(app.ExeShortName()), c.trimmed) << U8(c.path);
  }
}

TEST_F(ConsoleAppTest, ParamCount) {
  struct Case {
    std::u16string line;
    std::int32_t count;
  };
  const std::vector<Case> cases = {
      {u"app", 0},
      {u"app   ", 0},
      {u"app \"\"", 0},  // a pair of quotes where an argument would start is a blank
      {u"app \"\" \"\" x", 1},
      {u"app a \"\" b", 2},
      {u"app a\"\"b", 1},  // inside an argument the pair only drops out
      {u"app \"a b\" c", 2},
      {u"\"C:\\Program Files\\app.exe\" a b", 2},
      {u"app\t a\r\n b  ", 2},  // every character from 1 to 32 separates
      {u"app \"unterminated run", 1},
      {u"app a \"", 1},  // a lone quote at the end holds nothing
      {u"app -o=\"x y\" \"p q\"r", 2},
      {std::u16string(u"app a\0b", 7), 1},  // the system's line ends at its first NUL
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CountCommandLineArguments(c.line), c.count) << U8(c.line);
#ifdef _WIN32
    SetStartup(c.line, kExePath);
    TRKConsoleApp app;
    EXPECT_EQ(app.ParamCount(), c.count) << U8(c.line);
#endif
  }
}

#ifndef _WIN32
// argv is what the program was given: an empty element, a tab or a lone quote is an argument,
// and the raw line (here made to say otherwise) is not read again.
TEST_F(ConsoleAppTest, ParamCountCountsArgvAsGiven) {
  struct Case {
    std::vector<std::u16string> argv;
    std::int32_t count;
  };
  const std::vector<Case> cases = {
      {{u"app"}, 0},
      {{u"app", u""}, 1},
      {{u"app", u"\t"}, 1},
      {{u"app", u"\""}, 1},
      {{u"app", u"", u"", u"x y"}, 3},
  };
  for (const Case& c : cases) {
    platform::SetStartupDataOverride(u"app", c.argv, kExePath);
    TRKConsoleApp app;
    EXPECT_EQ(app.ParamCount(), c.count) << c.argv.size();
    // Also when the parser reads the raw line instead.
    app.CmdLineParser->SetParsingMode(OwnSplitter);
    EXPECT_EQ(app.ParamCount(), c.count) << c.argv.size();
  }
}
#endif

// --- Templates ----------------------------------------------------------------------------------

TEST_F(ConsoleAppTest, FullNameAndBannerWithTheDefaultTemplates) {
  TRKConsoleApp app;
  FillIdentity(app);
  const std::string fullName = "Tolvane 1.0 [" + U8(Os()) + " 64-bit] (2022.08.06)";
  EXPECT_EQ(U8(app.AppFullNameStr()), fullName);
  EXPECT_EQ(U8(app.BannerStr()), fullName +
                                     "\r\nPerforms a shell operation.\r\n"
                                     "R. Kell, https://example.org/tolvane");
}

TEST_F(ConsoleAppTest, EmptyIdentityFieldsGiveEmptyReplacements) {
  TRKConsoleApp app(u"TApp");
  app.AppDate = platform::LocalDateTime{2024, 1, 2};
  EXPECT_EQ(U8(app.BannerStr()), "TApp 0.0 [" + U8(Os()) + " 64-bit] (2024.01.02)\r\n\r\n, ");
}

TEST_F(ConsoleAppTest, ExpandTemplatePlaceholders) {
  TRKConsoleApp app;
  FillIdentity(app);
  app.AppVersion.Minor = 15;
  app.Bits = 32;
  app.HelpPage = u"https://example.org/help";
  struct Case {
    std::u16string text;
    std::string expected;
  };
  const std::vector<Case> cases = {
      // Any letter case.
      {u"%AppName%|%appname%|%APPNAME%|%aPpNaMe%", "Tolvane|Tolvane|Tolvane|Tolvane"},
      {u"%majorversion%.%MINORVERSION% %bits%", "1.15 32"},
      {u"%OSShort%/%OS%/%os%",
       U8(Os()) + "/" + U8(platform::OSName()) + "/" + U8(platform::OSName())},
      {u"a%endl%b%ENDL%", "a\r\nb\r\n"},
      {u"%HelpPage% %homepage%", "https://example.org/help https://example.org/tolvane"},
      {u"(%AppDate%)", "(2022.08.06)"},
      // Only the table's words are placeholders.
      {u"%SourcePage% %LicenseName% %AppFullName% %App Name% 100%",
       "%SourcePage% %LicenseName% "
       "%AppFullName% %App Name% 100%"},
      {u"%%AppName%%", "%Tolvane%"},
      {u"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(U8(app.ExpandTemplate(c.text)), c.expected) << U8(c.text);
  }
}

TEST_F(ConsoleAppTest, InsertedTextIsSearchedOnlyByLaterReplacements) {
  TRKConsoleApp app;
  FillIdentity(app);
  // Description is inserted at step 9: Author (step 10) is still replaced in it, ENDL (step 8) is
  // not.
  app.Description = u"by %Author%%ENDL%";
  // AppName is inserted first, so everything after it applies to it.
  app.AppName = u"X%Bits%";
  // A value that holds its own placeholder is not expanded again by the same step.
  app.Author = u"%author%!";
  EXPECT_EQ(U8(app.ExpandTemplate(u"%AppName% - %Description%")), "X64 - by %author%!%ENDL%");

  // The full name reaches the banner through a field too; its own text is not searched again.
  app.Description = u"[%AppFullName%]";
  app.HomePage = u"";
  app.SetAppFullNameFormat(u"%AppName% %Description%");
  EXPECT_EQ(U8(app.BannerStr()), "X64 [%AppFullName%]\r\n[X64 [%AppFullName%]]\r\n%author%!, ");
}

TEST_F(ConsoleAppTest, AppFullNameRemovesItselfFromItsTemplateForGood) {
  TRKConsoleApp app;
  FillIdentity(app);
  app.SetAppFullNameFormat(u"%AppName%%appfullname% v%MajorVersion%%APPFULLNAME%");
  EXPECT_EQ(U8(app.AppFullNameStr()), "Tolvane v1");
  EXPECT_EQ(U8(app.AppFullNameFormat()), "%AppName% v%MajorVersion%");

  // BannerStr cleans the template in the same way.
  app.SetAppFullNameFormat(u"<%AppFullName%>");
  app.BannerFormat = u"%AppFullName%";
  EXPECT_EQ(U8(app.BannerStr()), "<>");
  EXPECT_EQ(U8(app.AppFullNameFormat()), "<>");
}

TEST_F(ConsoleAppTest, AppDateStrPadsToTwoDigits) {
  struct Case {
    platform::LocalDateTime date;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {{2022, 8, 6}, "2022.08.06"}, {{1999, 12, 31}, "1999.12.31"},   {{5, 1, 2}, "05.01.02"},
      {{0, 1, 1}, "00.01.01"},      {{12345, 10, 10}, "12345.10.10"},  // a longer number is not cut
  };
  for (const Case& c : cases) {
    TRKConsoleApp app;
    app.AppDate = c.date;
    EXPECT_EQ(U8(app.AppDateStr()), c.expected) << c.expected;
  }
}

// --- Displays -----------------------------------------------------------------------------------

TEST_F(ConsoleAppTest, DisplayTextLineBreaks) {
  struct Case {
    std::u16string text;
    std::string colorsOn, colorsOff;
  };
  const std::vector<Case> cases = {
      {u"a", "a\r\n", "a"},
      {u"a\r\n", "a\r\n", "a\r\n"},                  // one final line break prints like none
      {u"a\r\n\r\n", "a\r\n\r\n", "a\r\n\r\n"},      // two give one empty line
      {u"\r\nUsage", "\r\nUsage\r\n", "\r\nUsage"},  // a leading break gives an empty line first
      {u"a\r\n\r\nb", "a\r\n\r\nb\r\n", "a\r\n\r\nb"},
      {u"a\nb", "a\nb\r\n", "a\nb"},  // only "\r\n" splits
      {u"", "", ""},
      {u" \r\n\t \r\n", "", ""},  // blanks and line breaks only
      // A tag turns into colours (yellow 0x0E) and is reset after its body and after the line.
      {u"x <color=yellow>FILE</color> y", "x [0E]FILE[07] y[07]\r\n", "x FILE y"},
      {u"a\r\n<color=,blue>b</color>", "a\r\n[97]b[07][07]\r\n", "a\r\nb"},
      // Without "<color=" the line is written as it is, a stray closing tag included.
      {u"a</color>", "a</color>\r\n", "a</color>"},
  };
  for (const Case& c : cases) {
    TRKConsoleApp app;
    Device.Clear();
    app.DisplayText(c.text);
    EXPECT_EQ(Device.Picture(), c.colorsOn) << "colours on: " << U8(c.text);

    app.UseColors = false;
    Device.Clear();
    app.DisplayText(c.text);
    EXPECT_EQ(Device.Picture(), c.colorsOff) << "colours off: " << U8(c.text);
  }
}

TEST_F(ConsoleAppTest, DisplaySectionsInTheirOrder) {
  TRKConsoleApp app;
  FillIdentity(app);
  app.BannerFormat = u"B";
  app.UsageText = u"\r\nU";
  app.OptionsText = u"\r\nO\r\n";
  app.ExtraInfoText = u"";  // empty sections print nothing
  app.ExamplesText = u"E";
  app.HintText = u"\r\nH";

  app.DisplaySections(true, true, true, true, true, true);
  EXPECT_EQ(Device.Picture(), "B\r\n\r\nU\r\n\r\nO\r\nE\r\n\r\nH\r\n");

  // Without colours nothing is added, so a text that does not begin with a line break continues
  // the line of the display before it.
  app.UseColors = false;
  Device.Clear();
  app.DisplaySections(true, true, true, true, true, true);
  EXPECT_EQ(Device.Picture(), "B\r\nU\r\nO\r\nE\r\nH");

  Device.Clear();
  app.DisplaySections(false, true, false, false, false, true);
  EXPECT_EQ(Device.Picture(), "\r\nU\r\nH");
}

TEST_F(ConsoleAppTest, SingleDisplaysPrintTheirField) {
  TRKConsoleApp app;
  FillIdentity(app);
  app.BannerFormat = u"%AppName%";
  app.UsageText = u"U";
  app.OptionsText = u"O";
  app.ExtraInfoText = u"X";
  app.ExamplesText = u"E";
  app.HintText = u"H";
  app.LicenseText = u"L";
  app.DisplayBanner();
  app.DisplayUsage();
  app.DisplayOptions();
  app.DisplayExtraInfo();
  app.DisplayExamples();
  app.DisplayHintTryHelp();
  app.DisplayLicense();
  EXPECT_EQ(Device.Picture(), "Tolvane\r\nU\r\nO\r\nX\r\nE\r\nH\r\nL\r\n");
}

TEST_F(ConsoleAppTest, ErrorAndWarningLines) {
  // White (0x0F) is set first, then the dark red background (0x4F); the reset (0x07) comes
  // before the line break, so the coloured band ends with the text.
  struct Case {
    std::u16string message;
    TConsoleColors colors;
    std::string colorsOn, colorsOff;
  };
  const std::vector<Case> cases = {
      {u"Bad value", {15, 4}, "[0F][4F]Bad value[07]\r\n", "Bad value\r\n"},
      {u"one\r\ntwo", {15, 4}, "[0F][4F]one[07]\r\n[0F][4F]two[07]\r\n", "one\r\ntwo\r\n"},
      {u"", {15, 4}, "", "\r\n"},
      {u"x", {NoColor, 4}, "[47]x[07]\r\n", "x\r\n"},   // background only
      {u"x", {12, NoColor}, "[0C]x[07]\r\n", "x\r\n"},  // foreground only
      {u"x", {NoColor, NoColor}, "x[07]\r\n", "x\r\n"},
      // Markup in a message is text.
      {u"<color=red>x</color>",
       {15, 4},
       "[0F][4F]<color=red>x</color>[07]\r\n",
       "<color=red>x</color>\r\n"},
  };
  for (const Case& c : cases) {
    TRKConsoleApp app;
    app.ErrorColors = c.colors;
    Device.Clear();
    app.DisplayError(c.message);
    EXPECT_EQ(Device.Picture(), c.colorsOn) << "colours on: " << U8(c.message);

    app.UseColors = false;
    Device.Clear();
    app.DisplayError(c.message);
    EXPECT_EQ(Device.Picture(), c.colorsOff) << "colours off: " << U8(c.message);
  }

  TRKConsoleApp app;
  Device.Clear();
  app.DisplayWarning(u"Careful");
  EXPECT_EQ(Device.Picture(), "[0F][5F]Careful[07]\r\n");  // white on dark magenta by default
}

TEST_F(ConsoleAppTest, FailedWritesReachTheCaller) {
  TRKConsoleApp app;
  Device.FailWrites = true;
  EXPECT_THROW(app.DisplayText(u"text"), EInputOutputError);
  EXPECT_THROW(app.DisplayError(u"message"), EInputOutputError);
  app.UseColors = false;
  EXPECT_THROW(app.DisplayText(u"text"), EInputOutputError);
  EXPECT_THROW(app.DisplayWarning(u"message"), EInputOutputError);
}

// --- Web pages ----------------------------------------------------------------------------------

TEST_F(ConsoleAppTest, WebPagesGoToTheShellUnchecked) {
  tests::FakeShell shell;
  TRKConsoleApp app;
  app.Shell = &shell;
  app.HomePage = u"https://example.org/tolvane";
  app.SourcePage = u"https://example.org/tolvane/src";
  EXPECT_EQ(app.GoToHomePage(), 42);
  shell.OpenResult = 2;  // a failure is returned, not reported
  EXPECT_EQ(app.GoToSourcePage(), 2);
  app.HomePage.clear();  // an empty address is passed on as it is
  EXPECT_EQ(app.GoToHomePage(), 2);
  ASSERT_EQ(shell.Opened.size(), 3u);
  EXPECT_EQ(U8(shell.Opened[0]), "https://example.org/tolvane");
  EXPECT_EQ(U8(shell.Opened[1]), "https://example.org/tolvane/src");
  EXPECT_EQ(U8(shell.Opened[2]), "");
  EXPECT_TRUE(Device.Events.empty() && Device.Pending.empty());
}

}  // namespace

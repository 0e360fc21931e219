// The POSIX port's text rules: argv joined into a raw command line, parameters split by the
// Windows rules, %NAME% references, and console attributes as terminal sequences.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/Utf.h"
#include "platform/posix/CommandText.h"
#include "platform/posix/TerminalText.h"

using namespace rkl;

namespace {

using platform::ToUtf8;
using Args = std::vector<std::u16string>;

TEST(JoinCommandLineTest, QuotesPiecesWithBlanksAndEmptyPiecesAddOnlyTheirBlank) {
  struct Case {
    Args Arguments;
    std::u16string Expected;
  };
  const Case cases[] = {
      {{}, u""},
      {{u"/usr/bin/tolvane"}, u"/usr/bin/tolvane"},
      {{u"/opt/my apps/tolvane", u"-o", u"edit", u"my file.txt"}, u"\"/opt/my apps/tolvane\" -o edit \"my file.txt\""},
      {{u"prog", u"", u"x"}, u"prog  x"},
      {{u"prog", u""}, u"prog "},
      // Only a blank asks for quotes; a tab or a quote inside a piece is left as it is.
      {{u"prog", u"a\tb", u"say\"hi\"", u"\"q r\""}, u"prog a\tb say\"hi\" \"\"q r\"\""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::posix::JoinCommandLine(c.Arguments), c.Expected) << ToUtf8(c.Expected);
  }
}

TEST(SplitWindowsArgumentsTest, FollowsTheWindowsRules) {
  struct Case {
    std::u16string Text;
    Args Expected;
  };
  const Case cases[] = {
      // Separators.
      {u"", {}},
      {u"  \t ", {}},
      {u"a b\tc", {u"a", u"b", u"c"}},
      {u"  lead  trail  ", {u"lead", u"trail"}},
      {u"a\nb", {u"a\nb"}},
      // Quoted runs.
      {u"\"a b\" c", {u"a b", u"c"}},
      {u"a\"b c\"d", {u"ab cd"}},
      {u"\"\"", {u""}},
      {u"\"\" \"\"", {u"", u""}},
      {u"\"unterminated run", {u"unterminated run"}},
      {u"\"a\"\"b\"", {u"a\"b"}},
      // Backslashes: literal unless a quote follows.
      {u"a\\b c\\\\d", {u"a\\b", u"c\\\\d"}},
      {u"\\\"x\\\"", {u"\"x\""}},
      {u"\"a\\\\\"", {u"a\\"}},
      {u"\\\\\\\"", {u"\\\""}},
      {u"\"C:\\Program Files\\\\\" next", {u"C:\\Program Files\\", u"next"}},
      {u"trailing\\", {u"trailing\\"}},
      // Non-ASCII text passes unchanged.
      {u"\u00e9t\u00e9 \"\u65e5 \U0001F600\"", {u"\u00e9t\u00e9", u"\u65e5 \U0001F600"}},
  };
  for (const Case& c : cases) {
    const std::optional<Args> got = platform::posix::SplitWindowsArguments(c.Text);
    ASSERT_TRUE(got.has_value()) << ToUtf8(c.Text);
    EXPECT_EQ(*got, c.Expected) << ToUtf8(c.Text);
  }
}

TEST(SplitWindowsArgumentsTest, RefusesTextsTheWindowsRulesReadDifferently) {
  // "" inside a quoted run: the C runtime keeps the run open, CommandLineToArgvW closes it.
  for (const std::u16string text : {u"a\"b\"\" c d", u"\"a\"\" b\"", u"\"x\"\"\" y"}) {
    EXPECT_FALSE(platform::posix::SplitWindowsArguments(text).has_value()) << ToUtf8(text);
  }
}

TEST(ExpandEnvironmentReferencesTest, ReplacesKnownNamesInOnePass) {
  const std::map<std::u16string, std::u16string> environment = {
      {u"A", u"1"}, {u"B", u"%A%"}, {u"EMPTY", u""}, {u"LONG NAME", u"long"}};
  const platform::posix::EnvironmentLookup lookup = [&](std::u16string_view name) -> std::optional<std::u16string> {
    const auto it = environment.find(std::u16string(name));
    if (it == environment.end()) return std::nullopt;
    return it->second;
  };
  struct Case {
    std::u16string Text;
    std::u16string Expected;
  };
  const Case cases[] = {
      {u"", u""},
      {u"plain", u"plain"},
      {u"%A%", u"1"},
      {u"x%A%y%A%z", u"x1y1z"},
      {u"%LONG NAME%", u"long"},
      {u"%EMPTY%x", u"x"},
      // An inserted value is not scanned again.
      {u"%B%", u"%A%"},
      // Unknown names, wrong case, empty names and lone marks stay as written.
      {u"%C%", u"%C%"},
      {u"%a%", u"%a%"},
      {u"%%", u"%%"},
      {u"100%", u"100%"},
      {u"%A", u"%A"},
      // After an unknown name its closing mark may open the next reference.
      {u"%C%A%", u"%C1"},
      {u"50%A%", u"501"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::posix::ExpandEnvironmentReferences(c.Text, lookup), c.Expected) << ToUtf8(c.Text);
  }
}

TEST(SgrSequenceTest, ChosenPlanesAsTheirColoursTheOthersAsTheTerminalDefaults) {
  constexpr std::uint8_t kFg = platform::kOwnForeground;
  constexpr std::uint8_t kBg = platform::kOwnBackground;
  struct Case {
    std::uint16_t Attributes;
    std::uint8_t OwnPlanes;
    const char* Expected;
  };
  const Case cases[] = {
      {0x07, 0, "\x1b[0m"},           // the start state is the terminal's own
      {0x4F, 0, "\x1b[0m"},           // a word without chosen planes is the start state too
      {0x0F, kFg | kBg, "\x1b[97;40m"},  // white on black, as named, on any terminal
      {0x07, kFg | kBg, "\x1b[37;40m"},  // grey on black, although equal to the start word
      {0x0F, kFg, "\x1b[97;49m"},     // white on the default background
      {0x97, kBg, "\x1b[39;104m"},    // the default foreground on blue
      {0x4F, kFg | kBg, "\x1b[97;41m"},  // white on dark red
      {0x0C, kFg, "\x1b[91;49m"},     // red
      {0x01, kFg, "\x1b[34;49m"},     // dark blue: the console's blue bit is ANSI 4
      {0x06, kFg, "\x1b[33;49m"},     // dark yellow: red + green
      {0x03, kFg, "\x1b[36;49m"},     // dark cyan
      {0x08, kFg, "\x1b[90;49m"},     // dark grey
      {0xE0, kFg | kBg, "\x1b[30;103m"},  // black on yellow
      {0x10F, kFg | kBg, "\x1b[97;40m"},  // bits 8-15 have no meaning on a terminal
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::posix::SgrSequence(c.Attributes, c.OwnPlanes), c.Expected)
        << std::hex << c.Attributes << " planes " << int{c.OwnPlanes};
  }
}

TEST(SgrSequenceTest, EnvironmentThatTurnsColoursOff) {
  struct Case {
    const char* NoColor;  // nullptr: not set
    const char* Term;
    bool Off;
  };
  const Case cases[] = {
      {nullptr, nullptr, false},     {nullptr, "xterm-256color", false}, {"", "xterm", false},
      {"1", "xterm", true},          {"0", nullptr, true},  // any value that is not empty
      {nullptr, "dumb", true},       {"", "dumb", true},    {nullptr, "dumber", false},
      {nullptr, "DUMB", false},      {nullptr, "", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::posix::ColorsOffByEnvironment(c.NoColor, c.Term), c.Off)
        << (c.NoColor ? c.NoColor : "(unset)") << " / " << (c.Term ? c.Term : "(unset)");
  }
}

}  // namespace

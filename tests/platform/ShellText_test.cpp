// The POSIX port's text rules: argv joined into the raw command line, parameters split by the
// Windows rules, and %NAME% references.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Utf.h"
#include "posix/ShellText.h"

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
      {{u"/opt/my apps/tolvane", u"-o", u"edit", u"my file.txt"},
       u"\"/opt/my apps/tolvane\" -o edit \"my file.txt\""},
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
  const platform::posix::EnvironmentLookup lookup =
      [&](std::u16string_view name) -> std::optional<std::u16string> {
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
    EXPECT_EQ(platform::posix::ExpandEnvironmentReferences(c.Text, lookup), c.Expected)
        << ToUtf8(c.Text);
  }
}

TEST(ExpandEnvironmentReferencesTest, StopsOnceTheResultPassesTheLimit) {
  const std::u16string big(1000, u'v');
  int lookups = 0;
  const platform::posix::EnvironmentLookup lookup =
      [&](std::u16string_view name) -> std::optional<std::u16string> {
    ++lookups;
    if (name == u"BIG") return big;
    if (name == u"A") return std::u16string(u"1");
    return std::nullopt;
  };
  struct Case {
    std::u16string Text;
    std::size_t Limit;
    std::optional<std::u16string> Expected;
  };
  const Case cases[] = {
      {u"%A%%A%", 2, u"11"},                                       // exactly at the limit
      {u"%A%%A%%A%", 2, std::nullopt}, {u"abc", 2, std::nullopt},  // the text alone is too long
      {u"%BIG%", 1000, big},           {u"x%BIG%", 1000, std::nullopt}, {u"%C%", 3, u"%C%"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::posix::ExpandEnvironmentReferences(c.Text, lookup, c.Limit), c.Expected)
        << ToUtf8(c.Text);
  }
  // 2,000 references to a long value: the first one that does not fit ends the expansion.
  std::u16string many;
  for (int i = 0; i < 2000; ++i) many += u"%BIG%";
  lookups = 0;
  EXPECT_EQ(platform::posix::ExpandEnvironmentReferences(many, lookup, 4096), std::nullopt);
  EXPECT_LE(lookups, 5);
}

}  // namespace

/*
 * Checks the show-command table, the shell error texts and the default launch parameters. A show
 * command can be found by name with TryGetShowCmd or by number with GetShowCmd; both fill a record
 * the caller owns, and the tests pin down what stays in that record when the name or number has no
 * row. The error tests pair IsShellError with ShellErrorStr, so that a code without a text is also
 * reported as no shell error.
 */
#include "Types.h"

#include <gtest/gtest.h>

#include "Utf.h"

using namespace rkl;

namespace {

std::string U8(std::u16string_view text) { return platform::ToUtf8(text); }

TEST(ShowCmdTest, LookupByNameIgnoringCase) {
  struct Case {
    std::u16string_view Name;
    std::int32_t Value;  // -1: no row
  };
  const Case cases[] = {
      // Every kind of name: number, constant, short names.
      {u"0", 0},
      {u"sw_hide", 0},
      {u"HIDE", 0},
      {u"Hide", 0},
      {u"normal", 1},
      {u"SW_NORMAL", 1},
      {u"1", 1},
      {u"SW_SHOWNORMAL", 1},
      {u"7", 7},
      {u"SW_SHOWMINNOACTIVE", 7},
      {u"minnoactive", 7},
      {u"showna", 8},
      {u"10", 10},
      {u"forceminimize", 11},
      {u"11", 11},
      // Near-identical names of different rows.
      {u"minimize", 6},
      {u"minimized", 2},
      {u"maximize", 3},
      {u"maximized", 3},
      // No number reading and no trimming.
      {u"12", -1},
      {u"-1", -1},
      {u"", -1},
      {u"SW_MAX", -1},
      {u" 3", -1},
      {u"03", -1},
      {u"+3", -1},
      {u"hide ", -1},
  };
  for (const Case& c : cases) {
    // A new record for each case, so a hit can't pass on values left by the case before.
    TShowCmd showCmd;
    const bool found = TryGetShowCmd(c.Name, true, showCmd);
    EXPECT_EQ(found, c.Value >= 0) << U8(c.Name);
    if (found) {
      EXPECT_EQ(showCmd.Value, c.Value) << U8(c.Name);
      // The first name of a row is its number in decimal: "maximized" gives Value 3 and a first
      // name of "3". That is why "3" is found as a name while "03" and "+3" are not.
      EXPECT_EQ(showCmd.Names.front(), platform::FromUtf8(std::to_string(c.Value))) << U8(c.Name);
    }
  }
}

TEST(ShowCmdTest, ExactComparisonWithoutIgnoreCase) {
  TShowCmd showCmd;
  EXPECT_TRUE(TryGetShowCmd(u"ShowNA", false, showCmd));
  EXPECT_EQ(showCmd.Value, 8);
  EXPECT_FALSE(TryGetShowCmd(u"showna", false, showCmd));
  // Only a-z fold: a name with a non-ASCII letter that folds only under full Unicode rules
  // matches nothing.
  EXPECT_FALSE(TryGetShowCmd(u"H\u00CFde", true, showCmd));
}

TEST(ShowCmdTest, FailedLookupLeavesRecordUnchanged) {
  TShowCmd showCmd;
  // Row 5 is loaded first so that an untouched record can be told from one that was reset.
  GetShowCmd(showCmd, 5);
  EXPECT_FALSE(TryGetShowCmd(u"nothing", true, showCmd));
  EXPECT_EQ(showCmd.Value, 5);
  EXPECT_EQ(showCmd.Names, (std::vector<std::u16string>{u"5", u"SW_SHOW", u"Show"}));
}

TEST(ShowCmdTest, OutOfRangeNumberSetsOnlyValue) {
  TShowCmd showCmd;
  GetShowCmd(showCmd, 0);
  GetShowCmd(showCmd, 12);
  // Value is now 12, but the names and the description are still those of row 0. After an
  // out-of-range number the record therefore mixes two sources, and its text doesn't describe its
  // Value.
  EXPECT_EQ(showCmd.Value, 12);
  EXPECT_EQ(showCmd.Names.size(), 3u);
  EXPECT_EQ(showCmd.Description, u"Hides the window and activates another window.");
  GetShowCmd(showCmd, -1);
  EXPECT_EQ(showCmd.Value, -1);
  EXPECT_EQ(showCmd.Names.front(), u"0");
}

// The table views read nothing outside the table.
TEST(ShowCmdTest, TableViewsOutOfRangeAreEmpty) {
  for (const std::int32_t value : {-1, kShowCmdCount, 1 << 30}) {
    EXPECT_TRUE(ShowCmdNames(value).empty()) << value;
    EXPECT_TRUE(ShowCmdDescription(value).empty()) << value;
  }
  EXPECT_EQ(ShowCmdNames(kShowCmdCount - 1).back(), u"ForceMinimize");
}

TEST(ShellErrorTest, KnownCodesAndOthers) {
  const std::pair<std::int32_t, std::u16string_view> known[] = {
      {2, u"File not found"},
      {3, u"Path not found"},
      {5, u"Access denied"},
      {8, u"Out of memory"},
      {26, u"Cannot share an open file"},
      {27, u"File association information not complete"},
      {28, u"DDE operation timed out"},
      {29, u"DDE operation failed"},
      {30, u"DDE operation is busy"},
      {31, u"File association not available"},
      {32, u"Dynamic-link library not found"},
  };
  for (const auto& [code, text] : known) {
    EXPECT_TRUE(IsShellError(code)) << code;
    EXPECT_EQ(ShellErrorStr(code), text) << code;
  }
  // Includes the neighbours of the known codes, such as 25 and 33 around 26 to 32, and negated
  // ones such as -2, so neither a range test nor an absolute value would pass.
  for (std::int32_t code : {0, 1, 4, 6, 7, 9, 25, 33, 42, -2, -31, 1155}) {
    EXPECT_FALSE(IsShellError(code)) << code;
    EXPECT_EQ(ShellErrorStr(code), u"") << code;
  }
}

TEST(AppParamsTest, InitRestoresDefaults) {
  TAppParams params;
  // Every field gets a value other than its default, so a field that InitAppParams skipped would
  // show up below.
  params.WindowHandle = 9;
  params.Operation = u"edit";
  params.FileName = u"a";
  params.Parameters = u"b";
  params.Directory = u"c";
  params.ShowCmd = 3;
  params.WaitFor = wfIdle;
  params.WaitTime = 5;
  InitAppParams(params);
  EXPECT_EQ(params.WindowHandle, 0);
  EXPECT_EQ(params.Operation, u"open");
  EXPECT_EQ(params.FileName, u"");
  EXPECT_EQ(params.Parameters, u"");
  EXPECT_EQ(params.Directory, u"");
  EXPECT_EQ(params.ShowCmd, 1);
  EXPECT_EQ(params.WaitFor, wfNone);
  // The largest 32-bit unsigned value, 2^32 - 1.
  EXPECT_EQ(params.WaitTime, 4294967295u);
  EXPECT_EQ(sizeof(TWaitFor), 1u);
}

}  // namespace

#include <rkl/consoleapp/DefinitionList.h>

#include <gtest/gtest.h>

#include <string>

#include "Utf.h"

using namespace rkl;

namespace {

std::string U8(std::u16string_view text) { return platform::ToUtf8(text); }

TEST(DefinitionListTest, EmptyListGivesEmptyText) {
  TRKDefinitionList list;
  EXPECT_EQ(U8(list.AsText(1)), "");
}

TEST(DefinitionListTest, EmptyLinesBetweenItems) {
  TRKDefinitionList list;
  list.AddDefinition(u"open", u"Opens the item.");
  list.AddDefinition(u"edit", u"Opens the item for editing.");
  EXPECT_EQ(U8(list.AsText(1)),
            "open\r\n  Opens the item.\r\n\r\nedit\r\n  Opens the item for editing.");
  EXPECT_EQ(U8(list.AsText(2)),
            "open\r\n  Opens the item.\r\n\r\n\r\nedit\r\n  Opens the item for editing.");
  // With none the next term follows on the very next line; a negative count is none.
  EXPECT_EQ(U8(list.AsText(0)),
            "open\r\n  Opens the item.\r\nedit\r\n  Opens the item for editing.");
  EXPECT_EQ(U8(list.AsText(-3)), U8(list.AsText(0)));
}

TEST(DefinitionListTest, EmptyDefinitionLeavesAnEmptyLineExceptAtTheEnd) {
  TRKDefinitionList list;
  list.AddDefinition(u"  first", u"");  // leading blanks of the whole text go too
  list.AddDefinition(u"second", u"xyz");
  list.AddDefinition(u"last", u"");
  EXPECT_EQ(U8(list.AsText(0)), "first\r\n\r\nsecond\r\n  xyz\r\nlast");
}

TEST(DefinitionListTest, WrapsTermsAndDefinitionsWithTheirIndents) {
  TRKDefinitionList list;
  list.DefinitionMaxLineLen = 20;  // indentation included: 17 characters of text per line
  list.DefinitionIndent = 3;
  list.TermMaxLineLen = 10;
  list.TermIndent = 1;
  list.AddDefinition(u"<c>aa bb cc</c>", u"aaaa bbbb cccc dddd eeee ffff");
  EXPECT_EQ(U8(list.AsText(1)),
            // Term: the first line unindented, the rest with TermIndent; tags count as text.
            "<c>aa bb \r\n cc</c>\r\n"
            "   aaaa bbbb cccc\r\n"
            "   dddd eeee ffff");
}

TEST(DefinitionListTest, AppendTextTrimsOnlyWhatItAdds) {
  TRKDefinitionList list;
  list.AddDefinition(u"  first", u"one");
  list.AddDefinition(u"last", u"");
  std::u16string text = u"before \r\n";
  list.AppendText(text, 1);
  EXPECT_EQ(U8(text), "before \r\n" + U8(list.AsText(1)));
  EXPECT_EQ(U8(text), "before \r\nfirst\r\n  one\r\n\r\nlast");
  // A list without text adds nothing and leaves the blanks before it alone.
  TRKDefinitionList empty;
  std::u16string kept = u"x  ";
  empty.AppendText(kept, 1);
  EXPECT_EQ(U8(kept), "x  ");
  EXPECT_GE(list.TextLengthEstimate(1), list.AsText(1).size());
}

TEST(DefinitionListTest, ClearRemovesEveryItem) {
  TRKDefinitionList list;
  list.AddDefinition(u"a", u"b");
  list.Clear();
  EXPECT_TRUE(list.Items.empty());
  EXPECT_EQ(U8(list.AsText(1)), "");
}

}  // namespace

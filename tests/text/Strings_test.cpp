#include <rkl/text/Strings.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "Utf.h"
#include "support/WrapTextIndented_fuzz.h"

using namespace rkl;

namespace {

std::string U8(std::u16string_view text) { return platform::ToUtf8(text); }

struct WrapCase {
  const char* Name;
  std::u16string Text;
  std::int32_t MaxLen;
  std::int32_t Indent;
  bool PadFirstLine;
  char16_t PadChar;
  std::u16string Expected;  // lines joined with "\r\n"
};

TEST(WrapTextIndentedTest, Cases) {
  const std::u16string fox = u"The quick brown fox jumps over the lazy dog";
  const WrapCase cases[] = {
      // The routine's own worked example, both ways.
      {"fox padded", fox, 20, 4, true, u' ',
       u"    The quick brown\r\n    fox jumps over\r\n    the lazy dog"},
      {"fox first line raw", fox, 20, 4, false, u' ',
       u"The quick brown fox \r\n    jumps over the\r\n    lazy dog"},
      // Returned unchanged: nothing padded, trimmed or broken.
      {"max 0", u"  a b c d e f g  ", 0, 2, true, u' ', u"  a b c d e f g  "},
      {"negative max", u"a b c d e f g", -5, 2, true, u' ', u"a b c d e f g"},
      {"text no longer than indent", u"abc", 20, 4, true, u' ', u"abc"},
      {"text as long as indent", u"abcd", 2, 4, true, u' ', u"abcd"},
      // Shorter than the window: one line, trimmed and padded.
      {"short text", u"abc  ", 20, 2, true, u' ', u"  abc"},
      // A rest exactly as long as the window is still broken at its last break character.
      {"rest equals window", u"abcdefghijklmn p", 20, 4, true, u' ',
       u"    abcdefghijklmn\r\n    p"},
      // No break character: the cut falls after M characters, not M - I.
      {"long word", u"abcdefghijklmnopqrstuvwxyz", 10, 2, true, u' ',
       u"  abcdefghij\r\n  klmnopqrst\r\n  uvwxyz"},
      // A negative indent pads nothing, but the window M - I is wider than M.
      {"negative indent", u"abcdef gh", 5, -3, true, u' ', u"abcdef\r\ngh"},
      // Indent at least M: no break is searched, each line takes the next M characters.
      {"indent beyond max", u"ab cd ef gh", 4, 5, true, u' ', u"     ab c\r\n     d ef\r\n     gh"},
      // The break character stays at the end of its line.
      {"hyphen", u"well-known", 8, 0, false, u' ', u"well-\r\nknown"},
      {"parenthesis", u"call(x)", 6, 0, true, u' ', u"call(\r\nx)"},
      // A tab is no break character.
      {"tab", u"abc\tdefghi", 8, 0, true, u' ', u"abc\tdefg\r\nhi"},
      // Line breaks inside the text are ordinary characters.
      {"inner line break", u"ab\r\ncd", 20, 2, true, u' ', u"  ab\r\ncd"},
      {"pad character", u"abc def", 5, 2, true, u'.', u"..abc d\r\n..ef"},
      // The first raw line keeps its leading blanks; only the padded lines are trimmed.
      {"raw first line", u"  ab cd ef", 6, 2, false, u' ', u"  ab \r\n  cd\r\n  ef"},
  };
  for (const WrapCase& c : cases) {
    EXPECT_EQ(U8(WrapTextIndented(c.Text, c.MaxLen, c.Indent, c.PadFirstLine, c.PadChar, u"\r\n")),
              U8(c.Expected))
        << c.Name;
  }
}

TEST(WrapTextIndentedTest, LineBreakArgumentAndLongText) {
  // Only characters 0 to 32 are trimmed from the end, so a visible line break stays there.
  EXPECT_EQ(U8(WrapTextIndented(u"one two three", 5, 1, true, u' ', u"|")), " one| two| three|");

  // A long text with no break character ends in lines of exactly I + M characters.
  const std::u16string text(100000, u'x');
  const std::u16string wrapped = WrapTextIndented(text, 80, 4, true, u' ', u"\n");
  TStringArray lines;
  SplitStrToArray(wrapped, lines, u"\n");
  ASSERT_EQ(lines.size(), 1250u);
  for (const std::u16string& line : lines) ASSERT_EQ(line.size(), 84u);
}

// Appending must trim only the wrapped text: a wrapped text that is all blanks (longer than the
// indent, so it is wrapped and trimmed away) must not eat the blanks already in the output.
TEST(WrapTextIndentedTest, AppendLeavesEarlierTextAlone) {
  const struct {
    std::u16string Text;
    std::int32_t MaxLen, Indent;
  } cases[] = {{u"     ", 3, 1}, {u"ab cd ef", 4, 2}, {u"abc", 10, 4}, {u"x y", 0, 0}};
  for (const auto& c : cases) {
    std::u16string out = u"head  ";
    AppendWrapTextIndented(out, c.Text, c.MaxLen, c.Indent, true, u' ', u"\r\n");
    EXPECT_EQ(U8(out),
              U8(u"head  " + WrapTextIndented(c.Text, c.MaxLen, c.Indent, true, u' ', u"\r\n")))
        << U8(c.Text);
  }
}

TEST(BreakCharsTest, ExactlyTheTwentySevenCharacters) {
  std::u16string found;
  for (std::uint32_t c = 0; c <= 0xFFFF; ++c) {
    if (IsBreakChar(static_cast<char16_t>(c))) found += static_cast<char16_t>(c);
  }
  EXPECT_EQ(U8(found), " !\"#$%()*+,-.:;<=>@[\\]^{|}~");
}

TEST(SplitStrToArrayTest, Cases) {
  struct Case {
    std::u16string Text;
    std::u16string Separator;
    TStringArray Expected;
  };
  const Case cases[] = {
      {u"a\r\nb", u"\r\n", {u"a", u"b"}},
      {u"a\r\n", u"\r\n", {u"a"}},
      {u"\r\na", u"\r\n", {u"", u"a"}},
      {u"a\r\n\r\nb", u"\r\n", {u"a", u"", u"b"}},
      {u"", u"\r\n", {}},
      {u"\r\n", u"\r\n", {u""}},
      {u"a,b", u"", {u"a,b"}},
      {u"a||b|", u"||", {u"a", u"b|"}},
  };
  for (const Case& c : cases) {
    TStringArray out = {u"stale"};
    SplitStrToArray(c.Text, out, c.Separator);
    EXPECT_EQ(out, c.Expected) << U8(c.Text);
  }
}

TEST(StringsTest, TrimRemovesCodesUpTo32Only) {
  using namespace std::string_literals;
  EXPECT_EQ(U8(Trim(u"\t\r\n \x01x y\x1F \0"s)), "x y");
  EXPECT_EQ(U8(Trim(u"\u00A0x\u3000")), U8(u"\u00A0x\u3000"));  // no other white space
  EXPECT_EQ(U8(TrimUpper(u"  dark_red\t")), "DARK_RED");
  EXPECT_EQ(U8(TrimUpper(u"\u00e9a")), U8(u"\u00e9A"));  // ASCII letters only
  EXPECT_TRUE(IsTrimmedEmpty(u" \t\r\n"));
  EXPECT_FALSE(IsTrimmedEmpty(u" . "));
}

// The in-place trims work on the part from `from` on and leave what stands before it alone, even
// when that part is all blanks.
TEST(StringsTest, InPlaceTrimsKeepWhatComesBefore) {
  struct Case {
    std::u16string Text;
    std::size_t From;
    std::u16string Right;  // after TrimRightInPlace
    std::u16string Both;   // after TrimInPlace
  };
  const Case cases[] = {
      {u"ab \r\n", 0, u"ab", u"ab"},
      {u"  ab  ", 0, u"  ab", u"ab"},
      {u"x  \t ab \r\n", 1, u"x  \t ab", u"xab"},
      {u"x   ", 1, u"x", u"x"},
      {u"x   ", 2, u"x ", u"x "},
      {u"x ", 5, u"x ", u"x "},
      {u"", 0, u"", u""},
  };
  for (const Case& c : cases) {
    std::u16string right = c.Text;
    TrimRightInPlace(right, c.From);
    EXPECT_EQ(U8(right), U8(c.Right)) << U8(c.Text) << " from " << c.From;
    std::u16string both = c.Text;
    TrimInPlace(both, c.From);
    EXPECT_EQ(U8(both), U8(c.Both)) << U8(c.Text) << " from " << c.From;
  }
}

TEST(StringsTest, StrInArray) {
  const TStringArray names = {u"Hide", u"NORMAL", u"\u00c9"};
  EXPECT_TRUE(StrInArray(u"Normal", names, true));
  EXPECT_FALSE(StrInArray(u"Normal", names, false));
  EXPECT_TRUE(StrInArray(u"NORMAL", names, false));
  EXPECT_FALSE(StrInArray(u"\u00e9", names, true));  // ASCII-only folding
  EXPECT_FALSE(StrInArray(u"x", {}, true));
}

TEST(StringsTest, PrefixesAndSuffixes) {
  // StartsWith ignoring case uses the full Unicode mapping.
  EXPECT_TRUE(StartsWith(u"\u00e9", u"\u00c9t\u00e9", true));
  EXPECT_FALSE(StartsWith(u"\u00e9", u"\u00c9t\u00e9", false));
  EXPECT_TRUE(StartsWith(u"0X", u"0x1F", true));
  EXPECT_FALSE(StartsWith(u"0X", u"0x1F", false));
  EXPECT_TRUE(StartsWith(u"", u"abc", false));
  EXPECT_FALSE(StartsWith(u"abcd", u"abc", true));

  EXPECT_TRUE(EndsWith(u"", u"abc"));
  EXPECT_TRUE(EndsWith(u"bc", u"abc"));
  EXPECT_FALSE(EndsWith(u"BC", u"abc"));
  EXPECT_FALSE(EndsWith(u"xabc", u"abc"));

  EXPECT_EQ(U8(RemoveSuffix(u"a | b | ", u" | ")), "a | b");
  EXPECT_EQ(U8(RemoveSuffix(u"abc", u"")), "abc");
  EXPECT_EQ(U8(RemoveSuffix(u"bc", u"abc")), "bc");

  struct Case {
    std::u16string Text;
    std::u16string Expected;
  };
  // The prefix goes first, so a lone quote leaves nothing to end with the suffix.
  const Case quoted[] = {{u"\"", u""},   {u"\"a\"", u"a"},   {u"a\"", u"a"}, {u"\"a", u"a"},
                         {u"\"\"", u""}, {u"\"\"\"", u"\""}, {u"", u""}};
  for (const Case& c : quoted) {
    EXPECT_EQ(U8(RemovePrefixAndSuffix(c.Text, u"\"", u"\"")), U8(c.Expected)) << U8(c.Text);
  }
  EXPECT_EQ(U8(RemovePrefixAndSuffix(u"abc", u"", u"")), "abc");

  EXPECT_TRUE(StartsWithHexPrefix(u"$1"));
  EXPECT_TRUE(StartsWithHexPrefix(u"0x"));
  EXPECT_TRUE(StartsWithHexPrefix(u"0X1"));
  EXPECT_FALSE(StartsWithHexPrefix(u"x1"));
  EXPECT_FALSE(StartsWithHexPrefix(u"0"));
  EXPECT_FALSE(StartsWithHexPrefix(u""));
}

TEST(StringsTest, RemovalsAndPadding) {
  EXPECT_EQ(U8(RemoveSpaces(u" a b\tc  ")), "ab\tc");
  EXPECT_EQ(U8(RemoveChars(u"Light_Red-x y", {u'_', u' ', u'-'}, false)), "LightRedxy");
  EXPECT_EQ(U8(RemoveChars(u"aAbB", {u'a'}, true)), "bB");
  EXPECT_EQ(U8(RemoveSubstring(u"red BG BG", u" BG", false)), "red");
  EXPECT_EQ(U8(RemoveSubstring(u"red bg", u" BG", false)), "red bg");
  EXPECT_EQ(U8(RemoveSubstring(u"red bg", u" BG", true)), "red");
  EXPECT_EQ(U8(RemoveSubstring(u"aaa", u"aa", false)), "a");  // occurrences do not overlap
  EXPECT_EQ(U8(RemoveSubstring(u"abc", u"", false)), "abc");

  EXPECT_EQ(U8(ReplaceAll(u"%A% and %a%", u"%a%", u"x%a%", true)), "x%a% and x%a%");
  EXPECT_EQ(U8(ReplaceAll(u"%A% and %a%", u"%a%", u"x", false)), "%A% and x");
  EXPECT_EQ(U8(ReplaceAllIgnoringAsciiCase(u"%ENDL%%endl%\u00e9", u"%Endl%", u"-")),
            U8(u"--\u00e9"));
  // Only ASCII letters fold: an accented capital does not match its small letter.
  EXPECT_EQ(U8(ReplaceAllIgnoringAsciiCase(u"\u00c9", u"\u00e9", u"-")), U8(u"\u00c9"));

  EXPECT_EQ(FindIgnoringAsciiCase(u"a%OS%b%os%", u"%Os%"), 1u);
  EXPECT_EQ(FindIgnoringAsciiCase(u"a%OS%b%os%", u"%Os%", 2), 6u);
  EXPECT_EQ(FindIgnoringAsciiCase(u"a%OS%", u"%OS%x"), std::u16string::npos);
  EXPECT_EQ(FindIgnoringAsciiCase(u"abc", u""), std::u16string::npos);

  EXPECT_EQ(U8(PadLeft(u"7", 2, u'0')), "07");
  EXPECT_EQ(U8(PadLeft(u"123", 2, u'0')), "123");
  EXPECT_EQ(U8(PadLeft(u"", 3, u'-')), "---");
  EXPECT_EQ(U8(PadLeft(u"x", -3, u'-')), "x");
  EXPECT_EQ(U8(PadRight(u"ab", 4, u'.')), "ab..");
}

TEST(StringsTest, CaseMappings) {
  EXPECT_EQ(U8(AsciiUpperCase(u"az\u00e9AZ")), U8(u"AZ\u00e9AZ"));
  EXPECT_EQ(U8(AsciiLowerCase(u"AZ\u00c9az")), U8(u"az\u00c9az"));
  EXPECT_EQ(U8(FullUpperCase(u"\u00e9a")), U8(u"\u00c9A"));
  EXPECT_EQ(U8(TrimLower(u" \"5 S\"\u00c9 ")), U8(u"\"5 s\"\u00e9"));
  EXPECT_EQ(U8(AsciiToU16("a~")), "a~");
}

}  // namespace

namespace {

// Any text, width, indent and line break: the wrap_text fuzz target's property.
TEST(WrapTextIndentedTest, RandomInputHasTheFuzzProperty) {
  const std::u16string alphabet = u"ab -(\t_/x.\r\n";
  std::uint32_t seed = 777;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return seed >> 8;
  };
  for (int round = 0; round < 3000; ++round) {
    std::u16string text;
    const std::uint32_t length = next() % 60;
    // Every other text without line breaks of its own, which the property measures line by line.
    const std::size_t letters = round % 2 == 0 ? alphabet.size() : alphabet.size() - 2;
    for (std::uint32_t i = 0; i < length; ++i) text += alphabet[next() % letters];
    const auto maxLen = static_cast<std::int32_t>(next() % 12) - 1;
    const auto indent = static_cast<std::int32_t>(next() % 14) - 1;
    const bool padFirstLine = next() % 2 == 0;
    CheckWrapTextIndented(text, maxLen, indent, padFirstLine, u' ', u"\r\n");
    CheckWrapTextIndented(text, maxLen, indent, padFirstLine, u'\t', u"\n");
  }
}

TEST(EscapeControlCharsTest, Table) {
  struct Case {
    const char* Name;
    std::u16string Text;
    bool Bytes;
    std::u16string Expected;
  };
  const Case cases[] = {
      {"plain text unchanged", u"a.txt \\ \"q\" ~ \u00a0\u00e9\u200d\u2027\u202f\u2065\u206a", true,
       u"a.txt \\ \"q\" ~ \u00a0\u00e9\u200d\u2027\u202f\u2065\u206a"},
      // What reorders a line or breaks it where text is laid out by direction, at the edges of
      // each range, as its code point.
      {"direction marks and separators", u"-\u202ex\u200e\u200f\u2028\u2029\u202a\u2066\u2069",
       false, u"-\\u202ex\\u200e\\u200f\\u2028\\u2029\\u202a\\u2066\\u2069"},
      {"mixed with controls and bytes",
       {0x202E, 0x1B, 0xDCFF, u'\\'},
       true,
       u"\\u202e\\x1b\\xff\\"},
      {"empty", u"", true, u""},
      {"terminal title and clipboard", u"-\x1b]2;PWNED\x07\x1b]52;c;eA==\x07", false,
       u"-\\x1b]2;PWNED\\x07\\x1b]52;c;eA==\\x07"},
      {"C0 edges, tab and line breaks", std::u16string(u"\0\x01\t\n\r\x1f", 6), false,
       u"\\x00\\x01\\x09\\x0a\\x0d\\x1f"},
      {"DEL and the C1 edges", u"\x7f\x80\x9b\x9f\xa0", false, u"\\x7f\\x80\\x9b\\x9f\xa0"},
      // A byte of ill-formed UTF-8, as the POSIX layer carries it, shows as that byte.
      {"lone byte units",
       {u'a', 0xDCFF, 0xDC80, u'b', 0xDC7F},
       true,
       {u'a', u'\\', u'x', u'f', u'f', u'\\', u'x', u'8', u'0', u'b', 0xDC7F}},
      {"byte units kept without bytes", {u'a', 0xDCFF}, false, {u'a', 0xDCFF}},
      // The second half of a pair is part of a character, not a byte.
      {"surrogate pairs", {0xD83D, 0xDCFF, 0xD800, 0xDC80}, true, {0xD83D, 0xDCFF, 0xD800, 0xDC80}},
      {"two byte units", {0xDCFF, 0xDCFE}, true, u"\\xff\\xfe"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EscapeControlChars(c.Text, c.Bytes), c.Expected) << c.Name;
  }
  const std::u16string byteUnit(1, static_cast<char16_t>(0xDCFF));
  EXPECT_EQ(EscapeControlChars(byteUnit), kLoneSurrogatesAreBytes ? u"\\xff" : byteUnit);
}

}  // namespace

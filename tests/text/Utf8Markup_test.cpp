// Tests of the public UTF-8 conversions and output, and of literal text inside colour markup.
#include <rkl/text/Utf8.h>

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "support/ConsoleRecorder.h"
#include <rkl/cmdline/CmdLineParser.h>
#include <rkl/text/ColorMarkup.h>
#include <rkl/text/Console.h>

using namespace rkl;

namespace {

TEST(Utf8Test, ConversionsBothWays) {
  EXPECT_EQ(Utf8ToStr("plain"), u"plain");
  EXPECT_EQ(Utf8ToStr("gr\xC3\xBC\xC3\x9F"
                      "e \xE2\x82\xAC \xF0\x9F\x98\x80"),
            u"grüße € 😀");
  EXPECT_EQ(Utf8ToStr(u8"grüße"), u"grüße");
  EXPECT_EQ(StrToUtf8(u"grüße € 😀"),
            "gr\xC3\xBC\xC3\x9F"
            "e \xE2\x82\xAC \xF0\x9F\x98\x80");
  EXPECT_EQ(Utf8ToStr(std::string_view("a\0b", 3)), std::u16string(u"a\0b", 3));
  // Bytes that are not UTF-8 come back as they were; an unpaired surrogate has no UTF-8 form.
  for (const std::string bytes : {"\xFF", "\xC3", "\xC0\xAF", "\xED\xA0\x80", "a\x80z"}) {
    EXPECT_EQ(StrToUtf8(Utf8ToStr(bytes)), bytes);
  }
  EXPECT_EQ(Utf8ToStr("\xFF"), std::u16string(1, char16_t{0xDCFF}));
  EXPECT_EQ(StrToUtf8(std::u16string(1, char16_t{0xD800})), "\xEF\xBF\xBD");
}

TEST(Utf8Test, OutputTakesUtf8) {
  ConsoleRecorder console;
  ScopedConsoleDevice swap(console, true, 0x07);
  WriteUtf8Text("caf\xC3\xA9 ");
  WriteColoredUtf8TextLine("<color=red>\xC3\xA9</color>");
  FlushOutput();
  EXPECT_EQ(console.Runs(0x07),
            (std::vector<ColoredRun>{
                {0x07, 0, u"café "}, {0x0C, platform::kOwnForeground, u"é"}, {0x07, 0, u"\r\n"}}));
}

// Texts a program shows but did not write: each must come out exactly as it is.
const std::u16string_view kHostileTexts[] = {
    u"",
    u"plain",
    u"<color=red>x</color>",
    u"</color>",
    u"a</color>b</color>c",
    u"<color=red",
    u"<</color>>",
    u"</color</color>>",
    u"x<color=>y",
    u"two\r\nlines</color>\r\n",
    u"\r\n\r\n",
    u"<color=white,darkred> 3 errors </color>\r\n<color=lime>ok",
};

TEST(ColorMarkupLiteralTest, ShowsEveryTextAsGiven) {
  for (const std::u16string_view text : kHostileTexts) {
    SCOPED_TRACE(platform::ToUtf8(text));
    for (const std::u16string_view colors : {u"", u"yellow", u"white,darkred"}) {
      const std::u16string markup = ColorMarkupLiteral(text, colors);
      EXPECT_EQ(RemoveColorTags(markup), text);
      ConsoleRecorder console;
      ScopedConsoleDevice swap(console, true, 0x07);
      WriteColoredText(u"[" + markup + u"]");
      FlushOutput();
      EXPECT_EQ(console.Text(), u"[" + std::u16string(text) + u"]");
      // All of it in the literal's colours: nothing in the text chose a colour of its own.
      std::uint16_t expected = 0x07;
      if (colors == u"yellow") expected = 0x0E;
      if (colors == u"white,darkred") expected = 0x4F;
      // (The brackets are outside the literal, and line breaks fall between its tags.)
      for (const ColoredRun& run : console.Runs(0x07)) {
        if (run.Attributes == expected) continue;
        EXPECT_EQ(run.Text.find_first_not_of(u"[]\r\n"), std::u16string::npos)
            << platform::ToUtf8(run.Text);
      }
    }
  }
  // Each line has tags of its own, so a reader that goes line by line sees them too.
  EXPECT_EQ(ColorMarkupLiteral(u"a\r\nb", u"red"), u"<color=red>a</color>\r\n<color=red>b</color>");
  EXPECT_EQ(ColorMarkupLiteral(u"</color>"), u"<color=><</color><color=>/color></color>");
  // A literal never forms a tag together with the text after it.
  EXPECT_EQ(RemoveColorTags(ColorMarkupLiteral(u"<color") + u"=red>x</color>"),
            u"<color=red>x</color>");
  EXPECT_EQ(ColorMarkupLiteral(u"no tags here"), u"no tags here");
  // Names cannot end the tag early.
  EXPECT_EQ(RemoveColorTags(ColorMarkupLiteral(u"x", u"red>oops")), u"x");
}

}  // namespace

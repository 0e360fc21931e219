#include <rkl/text/Console.h>

#include <gtest/gtest.h>

#include <optional>

#include "Utf.h"
#include "support/ConsoleRecorder.h"
#include <rkl/text/ColorMarkup.h>
#include <rkl/text/Errors.h>

using namespace rkl;

namespace {

using platform::ToUtf8;

constexpr std::uint8_t kFg = platform::kOwnForeground;
constexpr std::uint8_t kBg = platform::kOwnBackground;

ConsoleEvent T(std::u16string_view text) { return ConsoleEvent::OfText(text); }
ConsoleEvent A(std::uint16_t attributes, std::uint8_t ownPlanes) {
  return ConsoleEvent::OfAttributes(attributes, ownPlanes);
}

class ConsoleTest : public ::testing::Test {
 protected:
  // The recorder again as another console; the test's end still restores the real one.
  void Install(bool colorsAllowed, std::uint16_t defaults = 0x07,
               bool resetBeforeLineBreak = false) {
    Swap_->Reinstall(colorsAllowed, defaults, resetBeforeLineBreak);
  }
  void SetUp() override {
    Device.CodePage = 437;  // before the installation, which saves the device's code page
    Swap_.emplace(Device, true);
  }

  // What the writer calls left on the console once the output is flushed (texts wait in the
  // buffer until a colour change or FlushOutput), with "[XX]" where the attributes changed.
  std::string Written() {
    FlushOutput();
    EXPECT_TRUE(Device.Pending.empty()) << "text left in the buffer";
    EXPECT_FALSE(Device.OvertakenText) << "a colour change overtook buffered text";
    return Device.Picture();
  }

  std::vector<ConsoleEvent> Events() {
    FlushOutput();
    EXPECT_FALSE(Device.OvertakenText) << "a colour change overtook buffered text";
    return Device.Events;
  }

  ConsoleRecorder Device;

 private:
  std::optional<ScopedConsoleDevice> Swap_;
};

// Collects what the markup reader reports as plain characters, the way RemoveColorTags does.
class StripSink final : public ColorMarkupSink {
 public:
  void Text(std::u16string_view text) override { Out += text; }
  void Colored(TConsoleColor, TConsoleColor, std::u16string_view body) override { Out += body; }
  std::u16string Out;
};

TEST_F(ConsoleTest, PlainTextMakesNoColourCall) {
  WriteColoredText(u"plain text");
  EXPECT_EQ(Written(), "plain text");
  WriteColoredTextLine(u" and a line");
  EXPECT_EQ(Written(), "plain text and a line\r\n");
  WriteColoredTextLine(u"x</color>y");            // a lone closing tag is ordinary text
  WriteColoredTextLine(u"<COLOR=red>x</COLOR>");  // the tags are case-sensitive
  WriteColoredTextLine(u"");
  EXPECT_EQ(Written(), "plain text and a line\r\nx</color>y\r\n<COLOR=red>x</COLOR>\r\n\r\n");
  EXPECT_TRUE(Device.AttributeChanges().empty());
}

TEST_F(ConsoleTest, MarkupGrammar) {
  struct Case {
    const char16_t* Text;
    const char* Expected;  // [XX]: the attributes set at that point; the defaults are 07
  };
  const Case cases[] = {
      {u"a<color=red>b</color>c", "a[0C]b[07]c[07]"},
      {u"<color=white,black>text</color>", "[0F][0F]text[07][07]"},
      {u"<color=,blue>x</color>", "[97]x[07][07]"},
      {u"<color=>x</color>", "x[07][07]"},
      {u"<color=Light Red FG, dark_blue BG>x</color>", "[0C][1C]x[07][07]"},
      {u"<color=red fg>x</color>", "x[07][07]"},  // " fg" stays and "REDFG" is no name
      {u"<color=red,blue,green>x</color>", "[0C]x[07][07]"},
      {u"<color=red>a</color><color=lime>b</color>", "[0C]a[07][0A]b[07][07]"},
      {u"<color=red></color>", "[0C][07][07]"},
      // No nesting: the inner opening tag is part of the outer body.
      {u"<color=red>a<color=blue>b</color>c</color>", "[0C]a<color=blue>b[07]c</color>[07]"},
      // Unfinished tags.
      {u"<color=red>abc", "abc[07]"},
      {u"<color=red abc", "red abc[07]"},
      {u"<color=", "[07]"},
      {u"<color=red>a<color=blue>b", "ab[07]"},
      {u"x<color=<color=red>y</color>", "xy[07][07]"},  // the colour name "<color=red" is no name
      {u"<color=red>>x</color>", "[0C]>x[07][07]"},
      {u"<color=red>\"</color>\"", "[0C]\"[07]\"[07]"},
  };
  for (const Case& c : cases) {
    Device.Clear();
    WriteColoredText(c.Text);
    EXPECT_EQ(Written(), c.Expected) << ToUtf8(c.Text);
    // The stripping reading yields exactly the characters the writer wrote.
    StripSink strip;
    ReadColorMarkup(c.Text, strip);
    EXPECT_EQ(strip.Out, Device.Text()) << ToUtf8(c.Text);
  }
}

TEST_F(ConsoleTest, NamedPlanesAreMarkedAsChosen) {
  // A plane the markup names is chosen even when its colour equals the start attributes' (white
  // on black over grey on black); a plane it leaves alone is not, and a reset chooses none.
  struct Case {
    const char16_t* Text;
    std::vector<ConsoleEvent> Expected;
  };
  const Case cases[] = {
      {u"<color=white,black>x</color>",
       {A(0x0F, kFg), A(0x0F, kFg | kBg), T(u"x"), A(0x07, 0), A(0x07, 0)}},
      {u"<color=gray>x</color>", {A(0x07, kFg), T(u"x"), A(0x07, 0), A(0x07, 0)}},
      {u"<color=,blue>x</color>", {A(0x97, kBg), T(u"x"), A(0x07, 0), A(0x07, 0)}},
      {u"<color=red>a</color><color=,black>b</color>",
       {A(0x0C, kFg), T(u"a"), A(0x07, 0), A(0x07, kBg), T(u"b"), A(0x07, 0), A(0x07, 0)}},
  };
  for (const Case& c : cases) {
    Device.Clear();
    WriteColoredText(c.Text);
    EXPECT_EQ(Events(), c.Expected) << ToUtf8(c.Text);
  }

  // A word set as it is counts the planes that differ from the start attributes as chosen.
  Device.Clear();
  SetTextAttributes(0x0F);
  SetTextAttributes(0x47);
  SetTextAttributes(0x1E);
  SetTextAttributes(0x107);
  EXPECT_EQ(Events(), (std::vector<ConsoleEvent>{A(0x0F, kFg), A(0x47, kBg), A(0x1E, kFg | kBg),
                                                 A(0x107, 0)}));
}

TEST_F(ConsoleTest, TextThatLooksLikeAnAttributeChangeStaysText) {
  WriteColoredText(u"[0A]<color=red>[07]</color>[0C]");
  FlushOutput();
  EXPECT_EQ(Device.Runs(0x07), (std::vector<ColoredRun>{
                                   {0x07, 0, u"[0A]"}, {0x0C, kFg, u"[07]"}, {0x07, 0, u"[0C]"}}));
}

TEST_F(ConsoleTest, LineBreaksInColoursAreWrittenInTheStartAttributes) {
  // Where a line break would carry the background onto the new line, the colours go back to the
  // start state before a run of line breaks and return only when more text follows.
  TearDown();
  Install(true, 0x07, true);
  struct Case {
    const char16_t* Text;
    std::vector<ConsoleEvent> Expected;
  };
  const Case cases[] = {
      {u"<color=white,darkred>a\r\nb</color>",
       {A(0x0F, kFg), A(0x4F, kFg | kBg), T(u"a"), A(0x07, 0), T(u"\r\n"), A(0x4F, kFg | kBg),
        T(u"b"), A(0x07, 0), A(0x07, 0)}},
      // Each of "\n", "\v" and "\f" moves to a new line; a run of them is one piece, and a
      // "\r" belongs to the "\n" after it.
      {u"<color=red>a\n\v\f\r\nb\rc</color>",
       {A(0x0C, kFg), T(u"a"), A(0x07, 0), T(u"\n\v\f\r\n"), A(0x0C, kFg), T(u"b\rc"), A(0x07, 0),
        A(0x07, 0)}},
      // A body that ends with a line break: nothing comes back before the reset.
      {u"<color=red>a\n</color>z",
       {A(0x0C, kFg), T(u"a"), A(0x07, 0), T(u"\n"), A(0x07, 0), T(u"z"), A(0x07, 0)}},
      {u"<color=red>\n</color>", {A(0x0C, kFg), A(0x07, 0), T(u"\n"), A(0x07, 0), A(0x07, 0)}},
      // Text in the start attributes is written as it is.
      {u"a\nb<color=red>c</color>\n",
       {T(u"a\nb"), A(0x0C, kFg), T(u"c"), A(0x07, 0), T(u"\n"), A(0x07, 0)}},
  };
  for (const Case& c : cases) {
    Device.Clear();
    WriteColoredText(c.Text);
    EXPECT_EQ(Events(), c.Expected) << ToUtf8(c.Text);
  }

  // Plain text written in colours set by hand, as the error lines are, is treated alike, also
  // when the colours come back in a later write.
  Device.Clear();
  SetTextColor(15);
  SetBackgroundColor(4);
  WriteText(u"one\n");
  WriteText(u"two");
  ResetColors();
  WriteText(u"\r\n");
  EXPECT_EQ(Events(), (std::vector<ConsoleEvent>{A(0x0F, kFg), A(0x4F, kFg | kBg), T(u"one"),
                                                 A(0x07, 0), T(u"\n"), A(0x4F, kFg | kBg),
                                                 T(u"two"), A(0x07, 0), T(u"\r\n")}));

  // A console that keeps its colours across line breaks gets the text in one piece.
  TearDown();
  Install(true, 0x07, false);
  Device.Clear();
  WriteColoredText(u"<color=red>a\r\nb</color>");
  EXPECT_EQ(Events(),
            (std::vector<ConsoleEvent>{A(0x0C, kFg), T(u"a\r\nb"), A(0x07, 0), A(0x07, 0)}));
}

TEST_F(ConsoleTest, LineBreakFollowsTheReset) {
  WriteColoredTextLine(u"<color=white,darkred>Error</color>");
  EXPECT_EQ(Written(), "[0F][4F]Error[07][07]\r\n");
}

TEST_F(ConsoleTest, SetterBitMath) {
  // Start attributes with flags in bits 8-15 and a background: the setters drop the flags, only
  // ResetColors brings them back; SetTextAttributes leaves the current attributes alone.
  TearDown();
  Install(true, 0x8017);
  SetTextColor(12);
  SetBackgroundColor(4);
  SetTextColor(0x1E);  // only the low four bits count
  SetTextAttributes(0x0123);
  SetTextColor(2);
  ResetColors();
  SetBackgroundColor(0xF5);
  EXPECT_EQ(Written(), "[1C][4C][4E][0123][42][8017][57]");
  EXPECT_EQ(Console().CurrentAttributes, 0x57);
}

TEST_F(ConsoleTest, NoConsoleStillStripsTheMarkup) {
  TearDown();
  Install(false);
  SetTextColor(12);
  SetBackgroundColor(1);
  ResetColors();
  SetTextAttributes(0x1F);
  WriteColoredTextLine(u"<color=yellow>FILE</color> and <color=red,white>more</color>");
  EXPECT_EQ(Written(), "FILE and more\r\n");
  EXPECT_TRUE(Device.AttributeChanges().empty());
}

TEST_F(ConsoleTest, FailedWriteReachesTheCallerWithoutReset) {
  Device.FailFlushes = true;
  EXPECT_THROW(WriteColoredText(u"<color=red>x</color>"), EInputOutputError);
  EXPECT_EQ(Device.Picture(), "[0C]");  // the reset after the body never happened
  // Plain text waits in the buffer; the failure comes with the flush.
  WriteColoredTextLine(u"plain");
  EXPECT_THROW(FlushOutput(), EInputOutputError);
  WriteText(u"plain");
  EXPECT_THROW(FlushOutput(), EInputOutputError);
}

TEST_F(ConsoleTest, ParseColorSpec) {
  struct Case {
    const char16_t* Names;
    TConsoleColor Fg;
    TConsoleColor Bg;
  };
  const Case cases[] = {
      {u"", NoColor, NoColor},
      {u",", NoColor, NoColor},
      {u"red", 12, NoColor},
      {u",red", NoColor, 12},
      {u"  dark red \t, LIGHT-CYAN ", 4, 11},
      {u"Dark_Gray FG,Purple BG", 8, 5},
      {u"red bg", NoColor, NoColor},  // the lower-case " bg" is not removed
      {u"red BG BG", 12, NoColor},
      {u"redd", NoColor, NoColor},
      {u"re d", 12, NoColor},  // blanks are removed inside names too
      {u"red\u00A0", NoColor, NoColor},
      {u"12", NoColor, NoColor},  // numbers are no names
  };
  for (const Case& c : cases) {
    TConsoleColor fg = 99;
    TConsoleColor bg = 99;
    ParseColorSpec(c.Names, fg, bg);
    EXPECT_EQ(fg, c.Fg) << ToUtf8(c.Names);
    EXPECT_EQ(bg, c.Bg) << ToUtf8(c.Names);
  }

  // All thirty-one names, as foreground and as background.
  const std::pair<const char16_t*, TConsoleColor> names[] = {
      {u"black", 0},        {u"darkblack", 0},     {u"darkblue", 1},    {u"darkgreen", 2},
      {u"darkcyan", 3},     {u"darkred", 4},       {u"darkmagenta", 5}, {u"purple", 5},
      {u"darkyellow", 6},   {u"gray", 7},          {u"lightgray", 7},   {u"darkwhite", 7},
      {u"darkgray", 8},     {u"lightblack", 8},    {u"blue", 9},        {u"lightblue", 9},
      {u"green", 10},       {u"lightgreen", 10},   {u"lime", 10},       {u"cyan", 11},
      {u"lightcyan", 11},   {u"aqua", 11},         {u"red", 12},        {u"lightred", 12},
      {u"magenta", 13},     {u"lightmagenta", 13}, {u"fuchsia", 13},    {u"yellow", 14},
      {u"lightyellow", 14}, {u"white", 15},        {u"lightwhite", 15},
  };
  for (const auto& [name, value] : names) {
    TConsoleColor fg = 99;
    TConsoleColor bg = 99;
    ParseColorSpec(std::u16string(name) + u"," + name, fg, bg);
    EXPECT_EQ(fg, value) << ToUtf8(name);
    EXPECT_EQ(bg, value) << ToUtf8(name);
  }
}

TEST_F(ConsoleTest, RestoreOutputCodePage) {
  EXPECT_TRUE(RestoreOutputCodePage());  // unchanged: nothing to do
  EXPECT_TRUE(Device.CodePageSets.empty());

  Device.CodePage = 65001;
  EXPECT_TRUE(RestoreOutputCodePage());
  EXPECT_EQ(Device.CodePage, 437u);

  Device.CodePage = 65001;
  Device.AcceptCodePage = false;
  EXPECT_FALSE(RestoreOutputCodePage());

  Device.AcceptCodePage = true;
  Device.IgnoreCodePage = true;  // the call claims success but the page stays
  EXPECT_FALSE(RestoreOutputCodePage());
}

TEST_F(ConsoleTest, LongAndOddTexts) {
  std::u16string text;
  for (int i = 0; i < 20000; ++i) text += u"<color=red>x</color>y";
  text += u"<color=";  // unfinished at the very end
  WriteColoredText(text);
  FlushOutput();
  EXPECT_EQ(Device.AttributeChanges().size(), 20000u * 2 + 1);
  EXPECT_EQ(Device.Text().size(), 40000u);

  // Many opening tags and no closing tag anywhere after them: each tag is dropped and the text
  // around it kept. (Looking for "</color>" to the end again after every tag took quadratic
  // time: half a second for a 32,767-unit text, many seconds for this one.)
  Device.Clear();
  std::u16string unclosed;
  while (unclosed.size() < (1u << 18)) unclosed += u"x<color=red>";
  WriteColoredText(unclosed);
  FlushOutput();
  EXPECT_EQ(Device.Events,
            (std::vector<ConsoleEvent>{T(std::u16string(unclosed.size() / 12, u'x')), A(0x07, 0)}));
  StripSink strip;
  ReadColorMarkup(unclosed, strip);
  EXPECT_EQ(strip.Out, std::u16string(unclosed.size() / 12, u'x'));

  // Surrogate pairs and unpaired halves pass through untouched.
  Device.Clear();
  WriteColoredText(u"<color=red>\U0001F600</color>\xD800");
  FlushOutput();
  EXPECT_EQ(Device.Events, (std::vector<ConsoleEvent>{A(0x0C, kFg), T(u"\U0001F600"), A(0x07, 0),
                                                      T(u"\xD800"), A(0x07, 0)}));
}

}  // namespace

#include "lib/text/Console.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "lib/text/ColorMarkup.h"
#include "lib/text/Errors.h"
#include "platform/Utf.h"

namespace {

using platform::ToUtf8;

// A buffered console that logs what reaches it: text as it is, an attribute change as "[XX]"
// (the low byte in hex, or four digits when bits 8-15 are set). It notes any attribute change
// that would overtake text still waiting in the buffer, and can be told to fail its writes.
class RecordingConsole final : public ConsoleDevice {
 public:
  void Write(std::u16string_view text) override { Pending += text; }
  void Flush() override {
    if (Pending.empty()) return;
    if (FailWrites) {
      Pending.clear();
      throw EInputOutputError(u"Cannot write to standard output: test");
    }
    Log += Pending;
    Pending.clear();
  }
  void SetAttributes(std::uint16_t attributes, std::uint16_t /*defaults*/) override {
    if (!Pending.empty()) OvertakenText = true;
    char buf[16];
    std::snprintf(buf, sizeof buf, attributes > 0xFF ? "[%04X]" : "[%02X]", attributes);
    Log += platform::FromUtf8(buf);
    ++AttributeCalls;
  }
  std::uint32_t GetOutputCodePage() override { return CodePage; }
  bool SetOutputCodePage(std::uint32_t codePage) override {
    ++SetCodePageCalls;
    if (!AcceptCodePage) return false;
    if (!IgnoreCodePage) CodePage = codePage;
    return true;
  }

  std::string Text() const { return ToUtf8(Log); }

  std::u16string Log;
  std::u16string Pending;
  bool OvertakenText = false;
  bool FailWrites = false;
  int AttributeCalls = 0;
  std::uint32_t CodePage = 437;
  bool AcceptCodePage = true;
  bool IgnoreCodePage = false;
  int SetCodePageCalls = 0;
};

class ConsoleTest : public ::testing::Test {
 protected:
  void Install(bool present, std::uint16_t defaults = 0x07) {
    Saved_ = InstallConsoleDevice(&Device, present, defaults);
    Installed_ = true;
  }
  void SetUp() override { Install(true); }
  void TearDown() override {
    if (Installed_) RestoreConsoleState(Saved_);
  }

  // What the writer calls left on the console once the output is flushed (texts wait in the
  // buffer until a colour change or FlushOutput).
  std::string Written() {
    FlushOutput();
    EXPECT_TRUE(Device.Pending.empty()) << "text left in the buffer";
    EXPECT_FALSE(Device.OvertakenText) << "a colour change overtook buffered text";
    return Device.Text();
  }

  RecordingConsole Device;

 private:
  ConsoleState Saved_;
  bool Installed_ = false;
};

// Collects what the markup reader reports as plain characters, the way RemoveColorTags does.
class StripSink final : public ColorMarkupSink {
 public:
  void Text(std::u16string_view text) override { Out += text; }
  void Colored(TConsoleColor, TConsoleColor, std::u16string_view body) override { Out += body; }
  std::u16string Out;
};

std::string StripAttributes(const std::string& log) {
  std::string out;
  for (std::size_t i = 0; i < log.size(); ++i) {
    if (log[i] == '[') {
      const std::size_t end = log.find(']', i);
      if (end != std::string::npos && (end - i == 3 || end - i == 5)) {
        i = end;
        continue;
      }
    }
    out += log[i];
  }
  return out;
}

TEST_F(ConsoleTest, PlainTextMakesNoColourCall) {
  WriteColoredText(u"plain text");
  EXPECT_EQ(Written(), "plain text");
  WriteColoredTextLine(u" and a line");
  EXPECT_EQ(Written(), "plain text and a line\r\n");
  WriteColoredTextLine(u"x</color>y");  // a lone closing tag is ordinary text
  WriteColoredTextLine(u"<COLOR=red>x</COLOR>");  // the tags are case-sensitive
  WriteColoredTextLine(u"");
  EXPECT_EQ(Written(), "plain text and a line\r\nx</color>y\r\n<COLOR=red>x</COLOR>\r\n\r\n");
  EXPECT_EQ(Device.AttributeCalls, 0);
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
    Device.Log.clear();
    WriteColoredText(c.Text);
    const std::string written = Written();
    EXPECT_EQ(written, c.Expected) << ToUtf8(c.Text);
    // The stripping reading yields exactly the characters the writer wrote.
    StripSink strip;
    ReadColorMarkup(c.Text, strip);
    EXPECT_EQ(ToUtf8(strip.Out), StripAttributes(written)) << ToUtf8(c.Text);
  }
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
  EXPECT_EQ(Device.AttributeCalls, 0);
}

TEST_F(ConsoleTest, FailedWriteReachesTheCallerWithoutReset) {
  Device.FailWrites = true;
  EXPECT_THROW(WriteColoredText(u"<color=red>x</color>"), EInputOutputError);
  EXPECT_EQ(Device.Text(), "[0C]");  // the reset after the body never happened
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
      {u"black", 0},       {u"darkblack", 0},   {u"darkblue", 1},      {u"darkgreen", 2},
      {u"darkcyan", 3},    {u"darkred", 4},     {u"darkmagenta", 5},   {u"purple", 5},
      {u"darkyellow", 6},  {u"gray", 7},        {u"lightgray", 7},     {u"darkwhite", 7},
      {u"darkgray", 8},    {u"lightblack", 8},  {u"blue", 9},          {u"lightblue", 9},
      {u"green", 10},      {u"lightgreen", 10}, {u"lime", 10},         {u"cyan", 11},
      {u"lightcyan", 11},  {u"aqua", 11},       {u"red", 12},          {u"lightred", 12},
      {u"magenta", 13},    {u"lightmagenta", 13}, {u"fuchsia", 13},    {u"yellow", 14},
      {u"lightyellow", 14}, {u"white", 15},     {u"lightwhite", 15},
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
  EXPECT_EQ(Device.SetCodePageCalls, 0);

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
  const std::string written = Written();
  EXPECT_EQ(Device.AttributeCalls, 20000 * 2 + 1);
  EXPECT_EQ(StripAttributes(written).size(), 40000u);

  // Many opening tags and no closing tag anywhere after them: each tag is dropped and the text
  // around it kept. (Looking for "</color>" to the end again after every tag took quadratic
  // time: half a second for a 32,767-unit text, many seconds for this one.)
  Device.Log.clear();
  std::u16string unclosed;
  while (unclosed.size() < (1u << 18)) unclosed += u"x<color=red>";
  WriteColoredText(unclosed);
  EXPECT_EQ(Device.Log, std::u16string(unclosed.size() / 12, u'x') + u"[07]");
  StripSink strip;
  ReadColorMarkup(unclosed, strip);
  EXPECT_EQ(strip.Out, std::u16string(unclosed.size() / 12, u'x'));

  // Surrogate pairs and unpaired halves pass through untouched.
  Device.Log.clear();
  WriteColoredText(u"<color=red>\U0001F600</color>\xD800");
  EXPECT_EQ(Device.Log, u"[0C]\U0001F600[07]\xD800[07]");
}

}  // namespace

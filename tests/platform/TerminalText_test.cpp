// The POSIX port's console attributes as terminal sequences, and the environment that turns
// colours off.
#include <gtest/gtest.h>

#include <string>

#include "posix/TerminalText.h"

using namespace rkl;

namespace {

TEST(SgrSequenceTest, ChosenPlanesAsTheirColoursTheOthersAsTheTerminalDefaults) {
  constexpr std::uint8_t kFg = platform::kOwnForeground;
  constexpr std::uint8_t kBg = platform::kOwnBackground;
  struct Case {
    std::uint16_t Attributes;
    std::uint8_t OwnPlanes;
    const char* Expected;
  };
  const Case cases[] = {
      {0x07, 0, "\x1b[0m"},               // the start state is the terminal's own
      {0x4F, 0, "\x1b[0m"},               // a word without chosen planes is the start state too
      {0x0F, kFg | kBg, "\x1b[97;40m"},   // white on black, as named, on any terminal
      {0x07, kFg | kBg, "\x1b[37;40m"},   // grey on black, although equal to the start word
      {0x0F, kFg, "\x1b[97;49m"},         // white on the default background
      {0x97, kBg, "\x1b[39;104m"},        // the default foreground on blue
      {0x4F, kFg | kBg, "\x1b[97;41m"},   // white on dark red
      {0x0C, kFg, "\x1b[91;49m"},         // red
      {0x01, kFg, "\x1b[34;49m"},         // dark blue: the console's blue bit is ANSI 4
      {0x06, kFg, "\x1b[33;49m"},         // dark yellow: red + green
      {0x03, kFg, "\x1b[36;49m"},         // dark cyan
      {0x08, kFg, "\x1b[90;49m"},         // dark grey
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
      {nullptr, nullptr, false},  {nullptr, "xterm-256color", false},
      {"", "xterm", false},       {"1", "xterm", true},
      {"0", nullptr, true},  // any value that is not empty
      {nullptr, "dumb", true},    {"", "dumb", true},
      {nullptr, "dumber", false}, {nullptr, "DUMB", false},
      {nullptr, "", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::posix::ColorsOffByEnvironment(c.NoColor, c.Term), c.Off)
        << (c.NoColor ? c.NoColor : "(unset)") << " / " << (c.Term ? c.Term : "(unset)");
  }
}

}  // namespace

// Console attribute words as ANSI SGR sequences: see TerminalText.h.
#include "platform/posix/TerminalText.h"

namespace platform::posix {

namespace {

// Console colour bits (0 blue, 1 green, 2 red) to the ANSI colour index (1 red, 2 green, 4 blue).
int AnsiColorIndex(unsigned color) {
  return ((color & 4u) ? 1 : 0) | ((color & 2u) ? 2 : 0) | ((color & 1u) ? 4 : 0);
}

}  // namespace

std::string SgrSequence(std::uint16_t attributes, std::uint16_t defaults) {
  const unsigned fg = attributes & 0x0Fu;
  const unsigned bg = (attributes >> 4) & 0x0Fu;
  const unsigned defaultFg = defaults & 0x0Fu;
  const unsigned defaultBg = (defaults >> 4) & 0x0Fu;
  if (fg == defaultFg && bg == defaultBg) return "\x1b[0m";
  const int fgCode = fg == defaultFg ? 39 : ((fg & 8u) ? 90 : 30) + AnsiColorIndex(fg);
  const int bgCode = bg == defaultBg ? 49 : ((bg & 8u) ? 100 : 40) + AnsiColorIndex(bg);
  return "\x1b[" + std::to_string(fgCode) + ';' + std::to_string(bgCode) + 'm';
}

}  // namespace platform::posix

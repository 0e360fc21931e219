// Console attribute words as ANSI SGR sequences: see TerminalText.h.
#include "TerminalText.h"

#include <cstring>

namespace rkl::platform::posix {

namespace {

// Console colour bits (0 blue, 1 green, 2 red) to the ANSI colour index (1 red, 2 green, 4 blue).
int AnsiColorIndex(unsigned color) {
  return ((color & 4u) ? 1 : 0) | ((color & 2u) ? 2 : 0) | ((color & 1u) ? 4 : 0);
}

// 30-37 / 90-97 for a foreground, 40-47 / 100-107 for a background; `base` is 30 or 40.
int AnsiColorCode(unsigned color, int base) {
  return ((color & 8u) ? base + 60 : base) + AnsiColorIndex(color);
}

}  // namespace

std::string SgrSequence(std::uint16_t attributes, std::uint8_t ownPlanes) {
  const bool ownFg = (ownPlanes & kOwnForeground) != 0;
  const bool ownBg = (ownPlanes & kOwnBackground) != 0;
  if (!ownFg && !ownBg) return "\x1b[0m";
  const int fgCode = ownFg ? AnsiColorCode(attributes & 0x0Fu, 30) : 39;
  const int bgCode = ownBg ? AnsiColorCode((attributes >> 4) & 0x0Fu, 40) : 49;
  return "\x1b[" + std::to_string(fgCode) + ';' + std::to_string(bgCode) + 'm';
}

bool ColorsOffByEnvironment(const char* noColor, const char* term) {
  if (noColor != nullptr && noColor[0] != '\0') return true;
  return term != nullptr && std::strcmp(term, "dumb") == 0;
}

}  // namespace rkl::platform::posix

// The terminal side of the console colours on POSIX, kept free of system calls so that tests
// can run it directly.
#pragma once

#include <cstdint>
#include <string>

#include <rkl/platform/Platform.h>

namespace rkl::platform::posix {

// The ANSI SGR sequence for a console attribute word (bits 0-3 foreground, 4-7 background; bit 0
// blue, 1 green, 2 red, 3 intensity). A plane in `ownPlanes` (kOwnForeground, kOwnBackground of
// Platform.h) is written as its colour, whatever the terminal's own colours are: white on black
// is "\x1b[97;40m". A plane not in it is the terminal's default colour (39 / 49); with neither
// the sequence is a plain reset, "\x1b[0m". Bits 8-15 have no terminal meaning and are ignored.
std::string SgrSequence(std::uint16_t attributes, std::uint8_t ownPlanes);

// Whether the environment turns colours off: NO_COLOR set and not empty, or TERM exactly "dumb".
// A null pointer stands for a variable that is not set.
bool ColorsOffByEnvironment(const char* noColor, const char* term);

}  // namespace rkl::platform::posix

// The terminal side of the console colours on POSIX, kept free of system calls so that tests
// can run it directly.
#pragma once

#include <cstdint>
#include <string>

namespace platform::posix {

// The ANSI SGR sequence for a Windows console attribute word (bits 0-3 foreground, 4-7
// background; bit 0 blue, 1 green, 2 red, 3 intensity). A plane equal to the same plane of
// `defaults` becomes the terminal's default colour (39 / 49); attributes equal to the defaults
// become a plain reset ("\x1b[0m"). Bits 8-15 have no terminal meaning and are ignored.
std::string SgrSequence(std::uint16_t attributes, std::uint16_t defaults);

}  // namespace platform::posix

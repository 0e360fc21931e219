// The splitter and Parse with the sample option set (support/SampleOptions.h); the properties
// are in CmdLineParser_fuzz.h.
//
// Input: one flag byte, then the text. Flag bit 0 clear: the text is what follows the program
// path on a raw command line (the parser's own splitter). Set: the text is the platform's
// argument list, one argument per run between U+0000 units (so empty arguments occur).
// Flag bit 1 set: AllowUnknownParams off. Flag bit 2 set: the short-option prefixes of the other
// system ("-" and "/" on POSIX, "-" alone on Windows), so that both syntaxes are fuzzed everywhere.
#include <cstddef>
#include <cstdint>
#include <string>

#include "support/CmdLineParser_fuzz.h"
#include "support/FuzzSupport.h"

using namespace rkl;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput input(data, size);
  const std::uint8_t flags = input.TakeByte();
  const std::u16string text = input.TakeRestAsText();
  const bool windowsSyntax = (kShortOptionPrefixes == kWindowsShortOptionPrefixes) !=
                             ((flags & 4) != 0);
  cmdline_fuzz::CheckParse(text, (flags & 1) != 0, (flags & 2) == 0,
                           windowsSyntax ? kWindowsShortOptionPrefixes : kPosixShortOptionPrefixes);
  return 0;
}

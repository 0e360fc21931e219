// WrapTextIndented; the properties are in WrapTextIndented_fuzz.h.
//
// Input: a byte for the maximum length and one for the indent (each minus 16, so small negative
// values occur), a flag byte (bit 0: pad the first line; bits 1-2: the line break "\r\n", "\n",
// " " or ""; bit 3: a tab as the pad character), then the text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "support/FuzzSupport.h"
#include "support/WrapTextIndented_fuzz.h"

using namespace rkl;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput input(data, size);
  const std::int32_t maxLen = static_cast<std::int32_t>(input.TakeByte()) - 16;
  const std::int32_t indent = static_cast<std::int32_t>(input.TakeByte()) - 16;
  const std::uint8_t flags = input.TakeByte();
  const std::u16string text = input.TakeRestAsText();
  static constexpr std::u16string_view kBreaks[] = {u"\r\n", u"\n", u" ", u""};
  CheckWrapTextIndented(text, maxLen, indent, (flags & 1) != 0, (flags & 8) != 0 ? u'\t' : u' ',
                        kBreaks[(flags >> 1) & 3]);
  return 0;
}

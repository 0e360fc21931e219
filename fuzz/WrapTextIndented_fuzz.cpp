// WrapTextIndented.
//
// Input: a byte for the maximum length and one for the indent (each minus 16, so small negative
// values occur), a flag byte (bit 0: pad the first line; bits 1-2: the line break "\r\n", "\n",
// " " or ""; bit 3: a tab as the pad character), then the text.
//
// Properties:
// - no character other than those of code 0 to 32 (blanks, line breaks, tabs and the other
//   characters a trim removes) is lost, added or reordered;
// - a text no longer than the indent, or a maximum length of 0 or less, comes back unchanged;
//   otherwise the result does not end with such a character;
// - for a text without line breaks of its own, wrapped with "\r\n": every line is at most
//   indent + maximum length long (maximum length - indent for a negative indent, which widens
//   the window), the first one at most the maximum length when it is not padded, and every
//   padded line with text begins with the indent and then its trimmed text.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "lib/text/Strings.h"

namespace {

bool IsTrimChar(char16_t c) { return c <= u' '; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput input(data, size);
  const std::int32_t maxLen = static_cast<std::int32_t>(input.TakeByte()) - 16;
  const std::int32_t indent = static_cast<std::int32_t>(input.TakeByte()) - 16;
  const std::uint8_t flags = input.TakeByte();
  const std::u16string text = input.TakeRestAsText();
  const bool padFirstLine = (flags & 1) != 0;
  static constexpr std::u16string_view kBreaks[] = {u"\r\n", u"\n", u" ", u""};
  const std::u16string_view lineBreak = kBreaks[(flags >> 1) & 3];
  const char16_t padChar = (flags & 8) != 0 ? u'\t' : u' ';

  const std::u16string out = WrapTextIndented(text, maxLen, indent, padFirstLine, padChar, lineBreak);
  // Built only for a failure message.
  const auto what = [&] {
    return "M=" + std::to_string(maxLen) + " I=" + std::to_string(indent) + " pad first=" +
           std::to_string(padFirstLine) + " text " + Show(text) + "\ngave " + Show(out);
  };

  FUZZ_CHECK(WithoutTrimChars(out) == WithoutTrimChars(text), "characters lost or reordered: " + what());
  if (static_cast<std::int64_t>(text.size()) <= indent || maxLen <= 0) {
    FUZZ_CHECK(out == text, "text not returned unchanged: " + what());
    return 0;
  }
  FUZZ_CHECK(out.empty() || !IsTrimChar(out.back()), "result ends with a blank: " + what());

  if (lineBreak != u"\r\n" || text.find_first_of(u"\r\n") != std::u16string::npos) return 0;
  const std::size_t pad = static_cast<std::size_t>(indent > 0 ? indent : 0);
  const std::u16string padText(pad, padChar);
  std::size_t start = 0;
  for (std::size_t lineNo = 0;; ++lineNo) {
    const std::size_t end = out.find(u"\r\n", start);
    const std::u16string_view line =
        std::u16string_view(out).substr(start, end == std::u16string::npos ? std::u16string::npos : end - start);
    const bool padded = lineNo > 0 || padFirstLine;
    // A padded line is cut at a break inside the window M - I, or else after M characters.
    const std::size_t window = static_cast<std::size_t>(std::max(maxLen, maxLen - indent));
    const std::size_t limit = padded ? pad + window : static_cast<std::size_t>(maxLen);
    FUZZ_CHECK(line.size() <= limit, "line " + std::to_string(lineNo) + " too long (" +
                                         std::to_string(line.size()) + "): " + what());
    if (padded && WithoutTrimChars(line).size() > 0) {
      FUZZ_CHECK(line.substr(0, pad) == padText && !IsTrimChar(line[pad]) && !IsTrimChar(line.back()),
                 "line " + std::to_string(lineNo) + " not indented and trimmed: " + what());
    }
    if (end == std::u16string::npos) break;
    start = end + 2;
  }
  return 0;
}

// The property of the WrapTextIndented fuzz target, shared with the unit tests.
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
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include <rkl/text/Strings.h>

// Wraps text and checks the properties; a broken one goes to FuzzFail.
inline void CheckWrapTextIndented(std::u16string_view text, std::int32_t maxLen,
                                  std::int32_t indent, bool padFirstLine, char16_t padChar,
                                  std::u16string_view lineBreak) {
  // Written out here rather than taken from the code under test.
  const auto isTrimChar = [](char16_t c) { return c <= u' '; };
  const std::u16string out = rkl::WrapTextIndented(text, maxLen, indent, padFirstLine, padChar,
                                                   lineBreak);
  // Built only for a failure message.
  const auto what = [&] {
    return "M=" + std::to_string(maxLen) + " I=" + std::to_string(indent) +
           " pad first=" + std::to_string(padFirstLine) + " text " + Show(text) + "\ngave " +
           Show(out);
  };

  FUZZ_CHECK(WithoutTrimChars(out) == WithoutTrimChars(text),
             "characters lost or reordered: " + what());
  if (static_cast<std::int64_t>(text.size()) <= indent || maxLen <= 0) {
    FUZZ_CHECK(out == text, "text not returned unchanged: " + what());
    return;
  }
  FUZZ_CHECK(out.empty() || !isTrimChar(out.back()), "result ends with a blank: " + what());

  if (lineBreak != u"\r\n" || text.find_first_of(u"\r\n") != std::u16string::npos) return;
  const std::size_t pad = static_cast<std::size_t>(indent > 0 ? indent : 0);
  const std::u16string padText(pad, padChar);
  std::size_t start = 0;
  for (std::size_t lineNo = 0;; ++lineNo) {
    const std::size_t end = out.find(u"\r\n", start);
    const std::u16string_view line = std::u16string_view(out).substr(
        start, end == std::u16string::npos ? std::u16string::npos : end - start);
    const bool padded = lineNo > 0 || padFirstLine;
    // A padded line is cut at a break inside the window M - I, or else after M characters.
    const std::size_t window = static_cast<std::size_t>(std::max(maxLen, maxLen - indent));
    const std::size_t limit = padded ? pad + window : static_cast<std::size_t>(maxLen);
    FUZZ_CHECK(line.size() <= limit, "line " + std::to_string(lineNo) + " too long (" +
                                         std::to_string(line.size()) + "): " + what());
    if (padded && WithoutTrimChars(line).size() > 0) {
      FUZZ_CHECK(
          line.substr(0, pad) == padText && !isTrimChar(line[pad]) && !isTrimChar(line.back()),
          "line " + std::to_string(lineNo) + " not indented and trimmed: " + what());
    }
    if (end == std::u16string::npos) break;
    start = end + 2;
  }
}

// Shared string operations on UTF-16 texts.
#include <rkl/text/Strings.h>

#include <algorithm>

#include <rkl/platform/Platform.h>

namespace rkl {

namespace {

// Upper case of every code unit on its own, so that positions in the result are positions in
// the input. The system mapping is used when it keeps the length (it does for UTF-16 code units
// on every platform the program runs on); otherwise only ASCII letters are folded.
std::u16string FoldUnits(std::u16string_view text) {
  // ASCII alone needs no system mapping (which would load locale data or a system library).
  if (std::all_of(text.begin(), text.end(), [](char16_t c) { return c < 0x80; }))
    return AsciiUpperCase(text);
  std::u16string folded = platform::UpperCase(text);
  if (folded.size() != text.size()) folded = AsciiUpperCase(text);
  return folded;
}

enum class CaseFold { None, Ascii, Full };

bool IsAscii(std::u16string_view text) {
  return std::all_of(text.begin(), text.end(), [](char16_t c) { return c < 0x80; });
}

// True when the first what.size() units at `at` equal `what` with ASCII letters folded.
bool MatchesIgnoringAsciiCase(const char16_t* at, std::u16string_view what) {
  for (std::size_t k = 0; k < what.size(); ++k) {
    if (AsciiUpper(at[k]) != AsciiUpper(what[k])) return false;
  }
  return true;
}

// Position of the first occurrence of `what` in `text` at or after `from`, ASCII letters folded.
std::size_t FindFolded(std::u16string_view text, std::u16string_view what, std::size_t from) {
  if (what.empty() || what.size() > text.size()) return std::u16string_view::npos;
  const std::size_t last = text.size() - what.size();
  const char16_t first = AsciiUpper(what[0]);
  const char16_t firstLower = AsciiLower(first);
  if (first == firstLower) {
    // Not a letter: the candidates are found by the plain search for that character.
    for (std::size_t pos = text.find(first, from); pos <= last; pos = text.find(first, pos + 1)) {
      if (MatchesIgnoringAsciiCase(text.data() + pos, what)) return pos;
    }
    return std::u16string_view::npos;
  }
  for (std::size_t pos = from; pos <= last; ++pos) {
    const char16_t c = text[pos];
    if ((c == first || c == firstLower) && MatchesIgnoringAsciiCase(text.data() + pos, what)) {
      return pos;
    }
  }
  return std::u16string_view::npos;
}

// Finds the non-overlapping occurrences of `what` in `text` from left to right. With a case
// fold both sides are folded unit by unit; ASCII letters are compared in place, and only a text
// with other characters under the full fold is folded into copies first.
class Finder {
 public:
  Finder(std::u16string_view text, std::u16string_view what, CaseFold fold)
      : Hay_(text), Needle_(what), Fold_(fold) {
    if (fold == CaseFold::Full) {
      if (IsAscii(text) && IsAscii(what)) {
        Fold_ = CaseFold::Ascii;
      } else {
        FoldedText_ = FoldUnits(text);
        FoldedWhat_ = FoldUnits(what);
        Hay_ = FoldedText_;
        Needle_ = FoldedWhat_;
        Fold_ = CaseFold::None;
      }
    }
  }

  // Position of the next occurrence at or after `from`, or npos.
  std::size_t Next(std::size_t from) const {
    if (Needle_.empty() || Needle_.size() > Hay_.size()) return std::u16string_view::npos;
    return Fold_ == CaseFold::Ascii ? FindFolded(Hay_, Needle_, from) : Hay_.find(Needle_, from);
  }

 private:
  std::u16string_view Hay_;
  std::u16string_view Needle_;
  CaseFold Fold_;
  std::u16string FoldedText_;
  std::u16string FoldedWhat_;
};

// Position (from 1) of the last BreakChars character among the first `window` characters of
// `rest`, or 0 when there is none or the rest is too short to need a break.
std::size_t FindBreak(std::u16string_view rest, std::int64_t window) {
  if (rest.empty() || window < 1 || static_cast<std::int64_t>(rest.size()) < window) return 0;
  for (std::size_t pos = static_cast<std::size_t>(window); pos >= 1; --pos) {
    if (IsBreakChar(rest[pos - 1])) return pos;
  }
  return 0;
}

}  // namespace

// --- Trimming and case -------------------------------------------------------------------------

std::u16string_view TrimLeftView(std::u16string_view text) {
  std::size_t first = 0;
  while (first < text.size() && IsTrimChar(text[first])) ++first;
  return text.substr(first);
}

std::u16string_view TrimRightView(std::u16string_view text) {
  std::size_t last = text.size();
  while (last > 0 && IsTrimChar(text[last - 1])) --last;
  return text.substr(0, last);
}

std::u16string_view TrimView(std::u16string_view text) { return TrimLeftView(TrimRightView(text)); }

std::u16string Trim(std::u16string_view text) { return std::u16string(TrimView(text)); }
std::u16string TrimLeft(std::u16string_view text) { return std::u16string(TrimLeftView(text)); }
std::u16string TrimRight(std::u16string_view text) { return std::u16string(TrimRightView(text)); }

void TrimRightInPlace(std::u16string& text, std::size_t from) {
  if (from >= text.size()) return;
  text.resize(from + TrimRightView(std::u16string_view(text).substr(from)).size());
}

void TrimInPlace(std::u16string& text, std::size_t from) {
  TrimRightInPlace(text, from);
  if (from >= text.size()) return;
  const std::u16string_view part = std::u16string_view(text).substr(from);
  text.erase(from, part.size() - TrimLeftView(part).size());
}

std::u16string AsciiUpperCase(std::u16string_view text) {
  std::u16string out(text);
  for (char16_t& c : out) c = AsciiUpper(c);
  return out;
}

std::u16string AsciiLowerCase(std::u16string_view text) {
  std::u16string out(text);
  for (char16_t& c : out) c = AsciiLower(c);
  return out;
}

bool IsTrimmedEmpty(std::u16string_view text) {
  return std::all_of(text.begin(), text.end(), IsTrimChar);
}

// --- Wrapping ----------------------------------------------------------------------------------

bool IsBreakChar(char16_t c) {
  switch (c) {
    case u' ':
    case u'!':
    case u'"':
    case u'#':
    case u'$':
    case u'%':
    case u'(':
    case u')':
    case u'*':
    case u'+':
    case u',':
    case u'-':
    case u'.':
    case u':':
    case u';':
    case u'<':
    case u'=':
    case u'>':
    case u'@':
    case u'[':
    case u'\\':
    case u']':
    case u'^':
    case u'{':
    case u'|':
    case u'}':
    case u'~': return true;
    default: return false;
  }
}

// The rules, with M = maxLen and I = indent:
// - A text no longer than I, or M == 0, comes back unchanged (not padded, trimmed or broken).
//   A negative M is treated the same way: the cut below needs a positive M to make progress.
//   A negative I pads nothing but still widens the window M - I.
// - Without padFirstLine the first line is cut from the text with a window of M and kept exactly
//   as cut (its trailing blank included).
// - Every further line is cut with a window of M - I, trimmed, and gets I pad characters in
//   front. A cut happens after the last break character inside the window; a rest shorter than
//   the window is not broken at all, and without a break character the cut falls after M
//   characters (the full maximum, so such a line is I + M long).
// - The lines are joined with lineBreak after each, and the end of the whole result is trimmed.
void AppendWrapTextIndented(std::u16string& out, std::u16string_view text, std::int32_t maxLen,
                            std::int32_t indent, bool padFirstLine, char16_t padChar,
                            std::u16string_view lineBreak) {
  if (static_cast<std::int64_t>(text.size()) <= indent || maxLen <= 0) {
    out.append(text);
    return;
  }

  const std::int64_t m = maxLen;
  const std::int64_t i = indent;
  const std::size_t padLength = static_cast<std::size_t>(std::max<std::int64_t>(i, 0));
  const std::size_t start = out.size();
  std::u16string_view rest = text;

  auto cutAt = [&rest, m](std::int64_t width) {
    const std::size_t brk = FindBreak(rest, width);
    const std::size_t cut = brk > 0 ? brk : static_cast<std::size_t>(m);
    const std::u16string_view piece = rest.substr(0, std::min(cut, rest.size()));
    rest.remove_prefix(piece.size());
    return piece;
  };

  if (!padFirstLine) {
    out.append(cutAt(m));
    out.append(lineBreak);
  }
  while (!rest.empty()) {
    const std::u16string_view piece = TrimView(cutAt(m - i));
    out.append(padLength, padChar);
    out.append(piece);
    out.append(lineBreak);
  }
  // The end of the wrapped text is trimmed, not what stood in `out` before it.
  TrimRightInPlace(out, start);
}

std::u16string WrapTextIndented(std::u16string_view text, std::int32_t maxLen, std::int32_t indent,
                                bool padFirstLine, char16_t padChar,
                                std::u16string_view lineBreak) {
  std::u16string result;
  AppendWrapTextIndented(result, text, maxLen, indent, padFirstLine, padChar, lineBreak);
  return result;
}

void SplitStrToArray(std::u16string_view text, TStringArray& out, std::u16string_view separator) {
  out.clear();
  if (text.empty()) return;
  if (!separator.empty()) {
    std::size_t pos = text.find(separator);
    while (pos != std::u16string_view::npos) {
      out.emplace_back(text.substr(0, pos));
      text.remove_prefix(pos + separator.size());
      pos = text.find(separator);
    }
  }
  if (!text.empty()) out.emplace_back(text);
}

bool StrInArray(std::u16string_view text, const TStringArray& items, bool ignoreCase) {
  if (!ignoreCase) return std::find(items.begin(), items.end(), text) != items.end();
  return std::any_of(items.begin(), items.end(), [text](const std::u16string& item) {
    return EqualIgnoringAsciiCase(item, text);
  });
}

char16_t GetDecimalSeparator() { return platform::DecimalSeparator(); }

std::u16string RemoveSuffix(std::u16string_view text, std::u16string_view suffix) {
  if (EndsWith(suffix, text)) text.remove_suffix(suffix.size());
  return std::u16string(text);
}

std::u16string RemovePrefixAndSuffix(std::u16string_view text, std::u16string_view prefix,
                                     std::u16string_view suffix) {
  if (StartsWith(prefix, text, false)) text.remove_prefix(prefix.size());
  if (EndsWith(suffix, text)) text.remove_suffix(suffix.size());
  return std::u16string(text);
}

std::u16string TrimUpper(std::u16string_view text) { return Trim(AsciiUpperCase(text)); }

std::u16string RemoveChars(std::u16string_view text, const std::vector<char16_t>& chars,
                           bool ignoreCase) {
  if (!ignoreCase) {
    // Each unit is kept or dropped on its own, so one pass does what one pass per character does.
    std::u16string out;
    out.reserve(text.size());
    for (const char16_t c : text) {
      if (std::find(chars.begin(), chars.end(), c) == chars.end()) out += c;
    }
    return out;
  }
  std::u16string out(text);
  for (const char16_t c : chars) out = RemoveSubstring(out, std::u16string_view(&c, 1), ignoreCase);
  return out;
}

std::u16string RemoveSubstring(std::u16string_view text, std::u16string_view substring,
                               bool ignoreCase) {
  return ReplaceAll(text, substring, std::u16string_view(), ignoreCase);
}

std::u16string RemoveSpaces(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (const char16_t c : text) {
    if (c != u' ') out += c;
  }
  return out;
}

std::u16string PadLeft(std::u16string_view text, std::int32_t width, char16_t padChar) {
  if (width <= 0 || text.size() >= static_cast<std::size_t>(width)) return std::u16string(text);
  std::u16string out(static_cast<std::size_t>(width) - text.size(), padChar);
  out.append(text);
  return out;
}

std::u16string PadRight(std::u16string_view text, std::int32_t width, char16_t padChar) {
  std::u16string out(text);
  if (width > 0 && text.size() < static_cast<std::size_t>(width)) {
    out.append(static_cast<std::size_t>(width) - text.size(), padChar);
  }
  return out;
}

namespace {

std::u16string ReplaceFound(std::u16string_view text, std::u16string_view from,
                            std::u16string_view to, CaseFold fold) {
  const Finder finder(text, from, fold);
  std::size_t pos = finder.Next(0);
  if (pos == std::u16string_view::npos) return std::u16string(text);
  std::u16string out;
  out.reserve(text.size() + (to.size() > from.size() ? to.size() - from.size() : 0));
  std::size_t done = 0;
  while (pos != std::u16string_view::npos) {
    out.append(text.substr(done, pos - done));
    out.append(to);
    done = pos + from.size();
    pos = finder.Next(done);
  }
  out.append(text.substr(done));
  return out;
}

}  // namespace

std::u16string ReplaceAll(std::u16string_view text, std::u16string_view from,
                          std::u16string_view to, bool ignoreCase) {
  return ReplaceFound(text, from, to, ignoreCase ? CaseFold::Full : CaseFold::None);
}

std::u16string ReplaceAllIgnoringAsciiCase(std::u16string_view text, std::u16string_view from,
                                           std::u16string_view to) {
  return ReplaceFound(text, from, to, CaseFold::Ascii);
}

std::size_t FindIgnoringAsciiCase(std::u16string_view text, std::u16string_view what,
                                  std::size_t from) {
  return FindFolded(text, what, from);
}

bool EqualIgnoringAsciiCase(std::u16string_view a, std::u16string_view b) {
  return a.size() == b.size() && MatchesIgnoringAsciiCase(a.data(), b);
}

std::u16string FullUpperCase(std::u16string_view text) { return platform::UpperCase(text); }
std::u16string FullLowerCase(std::u16string_view text) { return platform::LowerCase(text); }

// --- The TStr family ----------------------------------------------------------------------------

std::u16string TrimLower(std::u16string_view text) { return Trim(FullLowerCase(text)); }

bool StartsWith(std::u16string_view prefix, std::u16string_view text, bool ignoreCase) {
  if (prefix.size() > text.size()) return false;
  const std::u16string_view head = text.substr(0, prefix.size());
  if (!ignoreCase) return head == prefix;
  return FullUpperCase(head) == FullUpperCase(prefix);
}

bool EndsWith(std::u16string_view suffix, std::u16string_view text) {
  return suffix.size() <= text.size() && text.substr(text.size() - suffix.size()) == suffix;
}

bool StartsWithHexPrefix(std::u16string_view text) {
  return text.starts_with(u'$') || text.starts_with(u"0x") || text.starts_with(u"0X");
}

namespace {

// A format character that reorders the text around it or breaks its line on a terminal or in a
// console that lays text out by direction: the left-to-right and right-to-left marks, the
// embeddings and overrides with their end, the isolates with theirs, the line and paragraph
// separators.
bool IsLayoutChar(char16_t c) {
  return (c >= 0x200E && c <= 0x200F) || (c >= 0x2028 && c <= 0x202E) ||
         (c >= 0x2066 && c <= 0x2069);
}

// A unit U+DC80..U+DCFF at i that does not complete a surrogate pair.
bool IsLoneByteUnit(std::u16string_view text, std::size_t i) {
  const char16_t c = text[i];
  if (c < 0xDC80 || c > 0xDCFF) return false;
  return i == 0 || text[i - 1] < 0xD800 || text[i - 1] > 0xDBFF;
}

}  // namespace

std::u16string EscapeControlChars(std::u16string_view text, bool bytesAsEscapes) {
  // Most text is below U+00A0 or between it and U+200E: one or two comparisons a unit.
  const auto escaped = [&](std::size_t i) {
    const char16_t c = text[i];
    if (c < 0xA0) return c < 0x20 || c >= 0x7F;
    if (c < 0x200E) return false;
    return IsLayoutChar(c) || (bytesAsEscapes && IsLoneByteUnit(text, i));
  };
  std::size_t i = 0;
  while (i < text.size() && !escaped(i)) ++i;
  if (i == text.size()) return std::u16string(text);

  constexpr char16_t kHex[] = u"0123456789abcdef";
  std::u16string out;
  out.reserve(text.size() + 8);
  out.append(text.substr(0, i));
  for (; i < text.size(); ++i) {
    if (!escaped(i)) {
      out += text[i];
      continue;
    }
    const char16_t c = text[i];
    if (c >= 0x2000 && c < 0xD800) {
      // A layout character as its code point.
      out += u"\\u";
      for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(c >> shift) & 0xF];
      continue;
    }
    // A control character is its own code; a byte unit is the byte it stands for.
    const unsigned value = c & 0xFFu;
    out += u"\\x";
    out += kHex[value >> 4];
    out += kHex[value & 0xF];
  }
  return out;
}

std::u16string AsciiToU16(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (const char c : text) out += static_cast<char16_t>(static_cast<unsigned char>(c));
  return out;
}

}  // namespace rkl

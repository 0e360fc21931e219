// Shared string operations on UTF-16 texts. Lengths and positions count UTF-16 code units.
// "Trim" always means: remove leading and trailing characters whose code is 0 to 32.
// "ASCII upper case" turns only a-z into A-Z; "full" case mapping is the system's Unicode one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rkl {

using TStringArray = std::vector<std::u16string>;

// The line break of every text the program builds.
inline constexpr std::u16string_view kLineBreak = u"\r\n";

// --- Trimming and case -------------------------------------------------------------------------
// The characters every trim removes: codes 0 to 32.
constexpr bool IsTrimChar(char16_t c) { return c <= 32; }
// The trimmed part of text itself, without copying.
std::u16string_view TrimView(std::u16string_view text);
std::u16string_view TrimLeftView(std::u16string_view text);
std::u16string_view TrimRightView(std::u16string_view text);
std::u16string Trim(std::u16string_view text);
std::u16string TrimLeft(std::u16string_view text);
std::u16string TrimRight(std::u16string_view text);
// Trim in place the part of `text` from `from` on; what stands before `from` stays as it is.
void TrimRightInPlace(std::u16string& text, std::size_t from = 0);
void TrimInPlace(std::u16string& text, std::size_t from = 0);
std::u16string AsciiUpperCase(std::u16string_view text);
std::u16string AsciiLowerCase(std::u16string_view text);
constexpr char16_t AsciiUpper(char16_t c) {
  return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c;
}
constexpr char16_t AsciiLower(char16_t c) {
  return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c;
}
// Whether a and b are the same text with a-z and A-Z taken as equal.
bool EqualIgnoringAsciiCase(std::u16string_view a, std::u16string_view b);
bool IsTrimmedEmpty(std::u16string_view text);  // true when only characters 0..32 (or nothing)

// --- The characters after which WrapTextIndented may break a line (27 of them) -----------------
bool IsBreakChar(char16_t c);

// Breaks text into lines of at most maxLen units (see the routine's comment in Strings.cpp for
// the exact rules), puts `indent` pad characters before each line (before the first one only when
// padFirstLine), joins the lines with lineBreak and trims the end of the result. A text no longer
// than indent, or maxLen == 0, comes back unchanged.
std::u16string WrapTextIndented(std::u16string_view text, std::int32_t maxLen, std::int32_t indent,
                                bool padFirstLine, char16_t padChar, std::u16string_view lineBreak);
// The same result appended to `out`, for texts built piece by piece; only the end of the wrapped
// text is trimmed, never what `out` held before.
void AppendWrapTextIndented(std::u16string& out, std::u16string_view text, std::int32_t maxLen,
                            std::int32_t indent, bool padFirstLine, char16_t padChar,
                            std::u16string_view lineBreak);

// Splits text at every occurrence of separator into `out` (cleared first). Empty pieces between
// separators stay; the empty piece after a final separator is dropped; an empty text gives none.
void SplitStrToArray(std::u16string_view text, TStringArray& out, std::u16string_view separator);

// True when some element equals text (ASCII upper case on both sides with ignoreCase).
bool StrInArray(std::u16string_view text, const TStringArray& items, bool ignoreCase);

// The decimal separator of the user's locale, read once.
char16_t GetDecimalSeparator();

std::u16string RemoveSuffix(std::u16string_view text, std::u16string_view suffix);
std::u16string RemovePrefixAndSuffix(std::u16string_view text, std::u16string_view prefix,
                                     std::u16string_view suffix);
std::u16string TrimUpper(std::u16string_view text);  // ASCII upper case, then trim
std::u16string RemoveChars(std::u16string_view text, const std::vector<char16_t>& chars,
                           bool ignoreCase);
std::u16string RemoveSubstring(std::u16string_view text, std::u16string_view substring,
                               bool ignoreCase);
std::u16string RemoveSpaces(std::u16string_view text);  // removes every U+0020
std::u16string PadLeft(std::u16string_view text, std::int32_t width, char16_t padChar);
std::u16string PadRight(std::u16string_view text, std::int32_t width, char16_t padChar);

// Replaces every occurrence of `from` (compared without regard to full Unicode letter case when
// ignoreCase) by `to`; inserted text is not searched again.
std::u16string ReplaceAll(std::u16string_view text, std::u16string_view from,
                          std::u16string_view to, bool ignoreCase);

// The same with only the ASCII letters compared without regard to case: enough for names made
// of ASCII letters, and it needs no system case mapping.
std::u16string ReplaceAllIgnoringAsciiCase(std::u16string_view text, std::u16string_view from,
                                           std::u16string_view to);
// Position of the first occurrence of `what` at or after `from` with ASCII letters compared
// without regard to case, or npos (also for an empty `what`).
std::size_t FindIgnoringAsciiCase(std::u16string_view text, std::u16string_view what,
                                  std::size_t from = 0);

// Full Unicode case mapping through the platform.
std::u16string FullUpperCase(std::u16string_view text);
std::u16string FullLowerCase(std::u16string_view text);

// --- The TStr family ----------------------------------------------------------------------------
std::u16string TrimLower(std::u16string_view text);  // full lower case, then trim
// Note the argument order: the prefix (or suffix) comes first. TextStartsWith and TextEndsWith
// below take the text first, the usual order.
bool StartsWith(std::u16string_view prefix, std::u16string_view text, bool ignoreCase);
bool EndsWith(std::u16string_view suffix, std::u16string_view text);
// StartsWith and EndsWith with the text first: TextStartsWith(u"--help", u"--") is true.
inline bool TextStartsWith(std::u16string_view text, std::u16string_view prefix,
                           bool ignoreCase = false) {
  return StartsWith(prefix, text, ignoreCase);
}
inline bool TextEndsWith(std::u16string_view text, std::u16string_view suffix) {
  return EndsWith(suffix, text);
}
bool StartsWithHexPrefix(std::u16string_view text);  // "$", "0x" or "0X"

// --- Echoing text the program did not write ---------------------------------------------------
// Whether a lone unit U+DC80..U+DCFF stands for a byte of ill-formed UTF-8, as the POSIX
// platform layer reads the system's byte strings; on Windows such a unit is just an unpaired
// surrogate of the system's UTF-16 text.
#ifdef _WIN32
inline constexpr bool kLoneSurrogatesAreBytes = false;
#else
inline constexpr bool kLoneSurrogatesAreBytes = true;
#endif

// Text from outside (an argument, a file name) made safe to show inside a message: every C0
// control (U+0000..U+001F, tab and line breaks included), DEL (U+007F) and C1 control
// (U+0080..U+009F) is written as "\x" and two lower-case hex digits ("\x1b"), so that nothing
// in it can drive a terminal or break the message into lines. With bytesAsEscapes, a unit
// U+DC80..U+DCFF that is not the second half of a surrogate pair (an ill-formed byte) is written
// the same way, as its byte ("\xff"). The characters that reorder a line or break it where the
// text is laid out by direction - U+200E, U+200F, U+202A..U+202E, U+2066..U+2069 and the
// separators U+2028, U+2029 - are written as "\u" and four lower-case hex digits ("\u202e").
// Everything else stays, the backslash included. A text without such a character comes back as
// it is.
std::u16string EscapeControlChars(std::u16string_view text,
                                  bool bytesAsEscapes = kLoneSurrogatesAreBytes);

// ASCII <-> UTF-16 helpers for literals and numbers in tests and messages.
std::u16string AsciiToU16(std::string_view text);

}  // namespace rkl

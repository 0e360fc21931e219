// UTF-8 at the edge of a program: the library's texts are UTF-16, and these convert to and from
// the UTF-8 that files, sockets and most other libraries use, and write UTF-8 to the console.
//
// The conversions lose nothing: a byte that is not part of well-formed UTF-8 (a stray
// continuation byte, an overlong form, an encoded surrogate, a cut-short sequence) becomes the
// lone unit U+DC80..U+DCFF (0xDC00 + the byte), and StrToUtf8 writes such a unit back as that
// byte, so Utf8ToStr then StrToUtf8 gives back every byte string unchanged. This is also how the
// POSIX platform layer reads file names and arguments. Any other unpaired surrogate has no UTF-8
// form and is written as U+FFFD.
#pragma once

#include <string>
#include <string_view>

namespace rkl {

// UTF-8 to the library's text.
std::u16string Utf8ToStr(std::string_view utf8);
std::u16string Utf8ToStr(std::u8string_view utf8);
// The library's text to UTF-8.
std::string StrToUtf8(std::u16string_view text);

// WriteText, WriteColoredText and WriteColoredTextLine of rkl/text/Console.h for UTF-8 text.
void WriteUtf8Text(std::string_view utf8);
void WriteColoredUtf8Text(std::string_view utf8);
void WriteColoredUtf8TextLine(std::string_view utf8);

}  // namespace rkl

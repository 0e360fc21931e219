/*
 * Bridges UTF-8 callers to the UTF-16 routines: the writers convert the whole text first, so
 * colour markup is read only after conversion.
 */
#include <rkl/text/Utf8.h>

#include "Utf.h"
#include <rkl/text/Console.h>

namespace rkl {

std::u16string Utf8ToStr(std::string_view utf8) { return platform::FromUtf8(utf8); }

std::u16string Utf8ToStr(std::u8string_view utf8) {
  // char may alias char8_t and has the same size, so the bytes are viewed without copying and
  // size() still fits.
  return platform::FromUtf8(
      std::string_view(reinterpret_cast<const char*>(utf8.data()), utf8.size()));
}

std::string StrToUtf8(std::u16string_view text) { return platform::ToUtf8(text); }

void WriteUtf8Text(std::string_view utf8) { WriteText(Utf8ToStr(utf8)); }

void WriteColoredUtf8Text(std::string_view utf8) { WriteColoredText(Utf8ToStr(utf8)); }

void WriteColoredUtf8TextLine(std::string_view utf8) { WriteColoredTextLine(Utf8ToStr(utf8)); }

}  // namespace rkl

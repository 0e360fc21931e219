// UTF-8 <-> UTF-16 conversion for the platform boundary. Portable, header-only.
//
// Lossless for what the system hands over: every byte string reads into UTF-16 and writes back
// as the very same bytes. A byte that is not part of a well-formed UTF-8 sequence (a stray
// continuation byte, an overlong form, an encoded surrogate, a cut-short sequence, a value
// beyond U+10FFFF) becomes the lone low surrogate U+DC80..U+DCFF (0xDC00 + the byte), and such a
// lone surrogate is written back as that byte. Well-formed UTF-8 never yields a lone surrogate,
// so the two cannot be confused. Any other unpaired surrogate in the program's text has no
// byte form; it is written as U+FFFD.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace rkl::platform {

inline bool IsHighSurrogate(std::uint32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
inline bool IsLowSurrogate(std::uint32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// The unit that stands for a byte that is not part of well-formed UTF-8, and back.
inline constexpr char16_t kEscapedByteBase = 0xDC00;
inline bool IsEscapedByte(std::uint32_t c) { return c >= 0xDC80 && c <= 0xDCFF; }

// The number of bytes EncodeUtf8 writes for text.
inline std::size_t Utf8Length(std::u16string_view text) {
  std::size_t length = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const std::uint32_t c = text[i];
    if (c < 0x80 || IsEscapedByte(c)) {
      length += 1;
    } else if (c < 0x800) {
      length += 2;
    } else if (IsHighSurrogate(c) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
      length += 4;
      ++i;
    } else {
      length += 3;  // the rest of the first plane, U+FFFD for an unpaired surrogate included
    }
  }
  return length;
}

// Writes text as UTF-8 to `out`, which has room for Utf8Length(text) bytes; returns the end.
inline char* EncodeUtf8(std::u16string_view text, char* out) {
  char* p = out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    std::uint32_t c = text[i];
    if (c < 0x80) {
      *p++ = static_cast<char>(c);
      continue;
    }
    if (IsHighSurrogate(c) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
      c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<std::uint32_t>(text[i + 1]) - 0xDC00);
      ++i;
    } else if (IsEscapedByte(c)) {
      *p++ = static_cast<char>(c - kEscapedByteBase);
      continue;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    if (c < 0x800) {
      *p++ = static_cast<char>(0xC0 | (c >> 6));
      *p++ = static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      *p++ = static_cast<char>(0xE0 | (c >> 12));
      *p++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      *p++ = static_cast<char>(0x80 | (c & 0x3F));
    } else {
      *p++ = static_cast<char>(0xF0 | (c >> 18));
      *p++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      *p++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      *p++ = static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return p;
}

inline std::string ToUtf8(std::u16string_view text) {
  std::string out(Utf8Length(text), '\0');
  EncodeUtf8(text, out.data());
  return out;
}

inline std::u16string FromUtf8(std::string_view bytes) {
  std::u16string out;
  out.reserve(bytes.size());
  const std::size_t n = bytes.size();
  auto byte = [&](std::size_t k) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[k]));
  };
  auto cont = [&](std::size_t k) { return k < n && (byte(k) & 0xC0) == 0x80; };
  std::size_t i = 0;
  while (i < n) {
    const std::uint32_t b = byte(i);
    if (b < 0x80) {
      out += static_cast<char16_t>(b);
      ++i;
      continue;
    }
    // The longest well-formed sequence that starts here, or none.
    std::uint32_t c = 0;
    std::size_t len = 0;
    if (b >= 0xC2 && b <= 0xDF && cont(i + 1)) {
      c = ((b & 0x1Fu) << 6) | (byte(i + 1) & 0x3Fu);
      len = 2;
    } else if (b >= 0xE0 && b <= 0xEF && cont(i + 1) && cont(i + 2)) {
      c = ((b & 0x0Fu) << 12) | ((byte(i + 1) & 0x3Fu) << 6) | (byte(i + 2) & 0x3Fu);
      len = (c < 0x800 || (c >= 0xD800 && c <= 0xDFFF)) ? 0 : 3;
    } else if (b >= 0xF0 && b <= 0xF4 && cont(i + 1) && cont(i + 2) && cont(i + 3)) {
      c = ((b & 0x07u) << 18) | ((byte(i + 1) & 0x3Fu) << 12) | ((byte(i + 2) & 0x3Fu) << 6) |
          (byte(i + 3) & 0x3Fu);
      len = (c < 0x10000 || c > 0x10FFFF) ? 0 : 4;
    }
    if (len == 0) {
      // Not well-formed: this one byte stands for itself, and reading goes on with the next.
      out += static_cast<char16_t>(kEscapedByteBase + b);
      ++i;
      continue;
    }
    i += len;
    if (c >= 0x10000) {
      c -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (c >> 10));
      out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    } else {
      out += static_cast<char16_t>(c);
    }
  }
  return out;
}

}  // namespace rkl::platform

// UTF-8 <-> UTF-16 at the platform boundary.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "Utf.h"

using namespace rkl;

namespace {

using platform::FromUtf8;
using platform::ToUtf8;

TEST(UtfTest, WellFormedTextRoundTrips) {
  struct Case {
    std::u16string Utf16;
    std::string Utf8;
  };
  const Case cases[] = {
      {u"", ""},
      {u"plain ASCII \x7f", "plain ASCII \x7f"},
      {std::u16string(u"nul\0in", 6), std::string("nul\0in", 6)},
      {u"\u00e9\u07ff", "\xc3\xa9\xdf\xbf"},
      {u"\u0800\u65e5\uffff", "\xe0\xa0\x80\xe6\x97\xa5\xef\xbf\xbf"},
      {u"\U00010000\U0001F600\U0010FFFF", "\xf0\x90\x80\x80\xf0\x9f\x98\x80\xf4\x8f\xbf\xbf"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ToUtf8(c.Utf16), c.Utf8);
    EXPECT_EQ(FromUtf8(c.Utf8), c.Utf16) << c.Utf8;
  }
}

TEST(UtfTest, UnpairedSurrogatesWithoutAByteFormBecomeReplacementCharacters) {
  EXPECT_EQ(ToUtf8(u"a\xd800z"), "a\xef\xbf\xbdz");
  EXPECT_EQ(ToUtf8(u"\xdc00\xd800"), "\xef\xbf\xbd\xef\xbf\xbd");
  EXPECT_EQ(ToUtf8(std::u16string(1, u'\xd83d')), "\xef\xbf\xbd");
  EXPECT_EQ(ToUtf8(u"\xdc7f\xdd00"), "\xef\xbf\xbd\xef\xbf\xbd");  // just outside the byte range
}

// Bytes that are not well-formed UTF-8 (file names, arguments, environment values) read as one
// escape unit each and are written back as the same bytes.
TEST(UtfTest, MalformedBytesReadAsEscapesAndWriteBackUnchanged) {
  struct Case {
    std::string Utf8;
    std::u16string Expected;
  };
  const Case cases[] = {
      {"\x80", u"\xdc80"},                                // a lone continuation byte
      {"\xc0\xaf", u"\xdcc0\xdcaf"},                      // overlong form of "/"
      {"\xe0\x80\xaf", u"\xdce0\xdc80\xdcaf"},            // overlong, three bytes
      {"\xed\xa0\x80", u"\xdced\xdca0\xdc80"},            // an encoded surrogate
      {"\xed\xb2\x80", u"\xdced\xdcb2\xdc80"},            // the encoded form of an escape unit
      {"\xf4\x90\x80\x80", u"\xdcf4\xdc90\xdc80\xdc80"},  // beyond U+10FFFF
      {"\xe6\x97", u"\xdce6\xdc97"},                      // cut short
      {"\xe6\x97"
       "a",
       u"\xdce6\xdc97"
       "a"},  // cut short by an ASCII byte
      {"bad\xff.txt", u"bad\xdcff.txt"},
      {"\xc3\xa9\xff\xf0\x9f\x98\x80",
       u"\u00e9\xdcff\U0001F600"},  // valid text around a stray byte
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FromUtf8(c.Utf8), c.Expected) << c.Utf8;
    EXPECT_EQ(ToUtf8(c.Expected), c.Utf8);
  }
}

TEST(UtfTest, EveryByteStringRoundTrips) {
  // Every string of up to three bytes over a set that holds each kind of lead and continuation
  // byte, and longer pseudo-random strings.
  const unsigned char alphabet[] = {0x00, 0x41, 0x7f, 0x80, 0xbf, 0xc0, 0xc2, 0xdf, 0xe0,
                                    0xed, 0xef, 0xf0, 0xf4, 0xf5, 0xff, 0xa0, 0x90, 0x8f};
  const std::size_t k = sizeof alphabet;
  for (std::size_t a = 0; a < k; ++a) {
    for (std::size_t b = 0; b <= k; ++b) {
      for (std::size_t c = 0; c <= k; ++c) {
        std::string bytes(1, static_cast<char>(alphabet[a]));
        if (b < k) bytes += static_cast<char>(alphabet[b]);
        if (c < k) bytes += static_cast<char>(alphabet[c]);
        ASSERT_EQ(ToUtf8(FromUtf8(bytes)), bytes);
      }
    }
  }
  std::uint32_t state = 12345;
  for (int round = 0; round < 2000; ++round) {
    std::string bytes;
    for (int i = 0; i < 24; ++i) {
      state = state * 1103515245u + 12345u;
      bytes += static_cast<char>(state >> 24);
    }
    ASSERT_EQ(ToUtf8(FromUtf8(bytes)), bytes);
  }
}

}  // namespace

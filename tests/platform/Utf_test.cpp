// UTF-8 <-> UTF-16 at the platform boundary.
#include <gtest/gtest.h>

#include <string>

#include "platform/Utf.h"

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

TEST(UtfTest, MalformedInputBecomesReplacementCharacters) {
  // Unpaired surrogates in UTF-16.
  EXPECT_EQ(ToUtf8(u"a\xd800z"), "a\xef\xbf\xbdz");
  EXPECT_EQ(ToUtf8(u"\xdc00\xd800"), "\xef\xbf\xbd\xef\xbf\xbd");
  EXPECT_EQ(ToUtf8(std::u16string(1, u'\xd83d')), "\xef\xbf\xbd");
  struct Case {
    std::string Utf8;
    std::u16string Expected;
  };
  const Case cases[] = {
      {"\x80", u"\ufffd"},                              // a lone continuation byte
      {"\xc0\xaf", u"\ufffd\ufffd"},                     // overlong form of "/"
      {"\xe0\x80\xaf", u"\ufffd"},                       // overlong, three bytes
      {"\xed\xa0\x80", u"\ufffd"},                       // an encoded surrogate
      {"\xf4\x90\x80\x80", u"\ufffd"},                   // beyond U+10FFFF
      {"\xe6\x97", u"\ufffd\ufffd"},                     // cut short
      {"ok\xff!", u"ok\ufffd!"},
  };
  for (const Case& c : cases) EXPECT_EQ(FromUtf8(c.Utf8), c.Expected);
}

}  // namespace

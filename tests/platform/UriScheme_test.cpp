// The URI scheme at the start of a name, as both platform layers read it: an address of any
// scheme (which no path limit applies to on Windows, and which POSIX hands to the opener when no
// file has that name) and an address with an authority (never looked for on disk).
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "UriScheme.h"
#include "Utf.h"

using namespace rkl;

namespace {

TEST(UriSchemeTest, SchemesAndAuthorities) {
  struct Case {
    const char* Name;
    bool Scheme;     // HasScheme
    bool Authority;  // HasAuthority
  };
  const Case cases[] = {
      {"https://example.org/docs", true, true},
      {"HTTP://x", true, true},
      {"git+ssh://host/repo", true, true},
      {"a.b-c://x", true, true},
      {"x://", false, true},  // one letter is a drive: C://x is a path on Windows
      {"ab://", true, true},
      {"s3://bucket/%41", true, true},
      {"mailto:a@b", true, false},
      {"https:/example.org", true, false},
      {"ab:c", true, false},
      {"https:", false, false},  // nothing after the scheme
      {"C:\\Windows", false, false},
      {"C:x", false, false},
      {"://x", false, false},
      {"1http://x", false, false},
      {"ht_tp://x", false, false},
      {"-x://y", false, false},
      {"dir/https://x", false, false},
      {" https://x", false, false},
      {"", false, false},
  };
  for (const Case& c : cases) {
    const std::string_view bytes = c.Name;
    const std::u16string units = platform::FromUtf8(c.Name);
    EXPECT_EQ(platform::HasScheme(bytes), c.Scheme) << c.Name;
    EXPECT_EQ(platform::HasAuthority(bytes), c.Authority) << c.Name;
    EXPECT_EQ(platform::HasScheme(std::u16string_view(units)), c.Scheme) << c.Name;
    EXPECT_EQ(platform::HasAuthority(std::u16string_view(units)), c.Authority) << c.Name;
  }
}

}  // namespace

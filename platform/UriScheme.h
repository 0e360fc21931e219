// The URI scheme at the start of a name, read the same way by both platform layers: a letter,
// then letters, digits, "+", "-" or ".", ended by ":". Works on bytes (POSIX names) and on
// UTF-16 units (Windows names) alike.
#pragma once

#include <cstddef>
#include <string_view>

namespace rkl::platform {

// The length of the scheme `name` begins with, up to the ":" that ends it; 0 where it begins
// with none.
template <typename CharT>
constexpr std::size_t SchemeLength(std::basic_string_view<CharT> name) {
  auto letter = [](CharT c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  if (name.empty() || !letter(name[0])) return 0;
  for (std::size_t i = 1; i < name.size(); ++i) {
    const CharT c = name[i];
    if (c == ':') return i;
    if (!letter(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.') return 0;
  }
  return 0;
}

// Whether `name` reads as an address of some scheme: a scheme of two characters at least (one
// letter and ":" name a drive, "C:"), ":" and something after it ("mailto:a@b", "https://x").
template <typename CharT>
constexpr bool HasScheme(std::basic_string_view<CharT> name) {
  const std::size_t scheme = SchemeLength(name);
  return scheme >= 2 && scheme + 1 < name.size();
}

// Whether `name` is an address with an authority: a scheme followed by "://" ("https://x",
// "x://"). Such a name is never a path, whatever the disk holds.
template <typename CharT>
constexpr bool HasAuthority(std::basic_string_view<CharT> name) {
  const std::size_t scheme = SchemeLength(name);
  return scheme > 0 && scheme + 2 < name.size() && name[scheme + 1] == '/' &&
         name[scheme + 2] == '/';
}

}  // namespace rkl::platform

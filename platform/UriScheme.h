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

}  // namespace rkl::platform

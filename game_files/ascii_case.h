// Names compared as DOS compared them: the ASCII letters without regard to
// case, every other character (a byte of UTF-8, a UTF-16 unit) as it is.
#pragma once

#include <algorithm>
#include <string_view>

namespace game_files {

template <typename Char>
constexpr Char ascii_upper(Char c) {
  return c >= 'a' && c <= 'z' ? static_cast<Char>(c - 'a' + 'A') : c;
}

template <typename Char>
constexpr bool same_ascii_folded(std::basic_string_view<Char> a, std::basic_string_view<Char> b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](Char x, Char y) { return ascii_upper(x) == ascii_upper(y); });
}

constexpr bool same_without_case(std::string_view a, std::string_view b) { return same_ascii_folded(a, b); }
constexpr bool same_without_case(std::wstring_view a, std::wstring_view b) { return same_ascii_folded(a, b); }

}  // namespace game_files

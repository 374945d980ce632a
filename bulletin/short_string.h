// Texts of a fixed maximum length, held in place: storing a longer text keeps
// its first characters up to the maximum.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string_view>

namespace bulletin {

// A text of at most `capacity` 8-bit characters.
template <std::size_t capacity>
struct ShortString {
  char chars[capacity] = {};
  std::size_t length = 0;
};

// The characters held.
template <std::size_t capacity>
std::string_view text_of(const ShortString<capacity>& s) {
  return {s.chars, s.length};
}

// Adds text at the end, dropping what does not fit.
template <std::size_t capacity>
void append(ShortString<capacity>& s, std::string_view text) {
  const std::size_t taken = std::min(text.size(), capacity - s.length);
  std::copy_n(text.data(), taken, s.chars + s.length);
  s.length += taken;
}

// The first `capacity` characters of text.
template <std::size_t capacity>
ShortString<capacity> short_string(std::string_view text) {
  ShortString<capacity> s;
  append(s, text);
  return s;
}

}  // namespace bulletin

// The whole-number words that typed answers and the configuration file hold.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace console {

// A word read one character at a time, keeping only what its value needs,
// so a word of any length takes no more room.
struct NumberWord {
  std::size_t length = 0;
  bool has_sign = false;
  bool negative = false;
  bool hexadecimal = false;
  int digits = 0;
  bool broken = false;
  std::uint64_t magnitude = 0;
};

void add_to_word(NumberWord& w, char c);

// The value of a word: an optional "+" or "-", then decimal digits with a
// magnitude below 2^31, or "$" and one to eight hexadecimal digits. Only the
// low 16 bits are kept. No value when the word is anything else.
std::optional<std::int16_t> word_value(const NumberWord& w);
std::optional<std::int16_t> parse_whole_number(std::string_view word);

}  // namespace console

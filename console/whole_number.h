// The whole-number words that typed answers and the configuration file hold.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace console {

// The value of a word: an optional "+" or "-", then decimal digits with a
// magnitude below 2^31, or "$" and one to eight hexadecimal digits. Only the
// low 16 bits are kept. No value when the word is anything else.
std::optional<std::int16_t> parse_whole_number(std::string_view word);

// Error number of a text that should be a whole number and is not.
constexpr int invalid_number_error = 106;

}  // namespace console

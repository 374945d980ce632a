/*
 * Folds a word into a NumberWord one character at a time, where the first bad character sets
 * broken for good, and leaves it to word_value to decide whether what was gathered is a number.
 */
#include "console/text/whole_number.h"

namespace console {

namespace {

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

constexpr std::uint64_t decimal_limit = std::uint64_t{1} << 31;
constexpr int hex_digits_max = 8;

void add_digit(NumberWord& w, char c) {
  if (w.hexadecimal) {
    int d = hex_digit(c);
    if (d < 0 || w.digits == hex_digits_max) {
      w.broken = true;
      return;
    }
    w.magnitude = w.magnitude * 16 + static_cast<std::uint64_t>(d);
  } else {
    if (c < '0' || c > '9') {
      w.broken = true;
      return;
    }
    w.magnitude = w.magnitude * 10 + static_cast<std::uint64_t>(c - '0');
    // Tested after each digit, so the magnitude is below 2^31 before the next multiplication and
    // cannot overflow 64 bits.
    if (w.magnitude >= decimal_limit) w.broken = true;
  }
  ++w.digits;
}

}  // namespace

void add_to_word(NumberWord& w, char c) {
  if (w.broken) return;
  std::size_t position = w.length++;
  if (position == 0 && (c == '+' || c == '-')) {
    w.has_sign = true;
    w.negative = c == '-';
  } else if (c == '$' && position == (w.has_sign ? 1u : 0u)) {
    // A "$" anywhere but first or right after the sign goes to add_digit, which breaks the word.
    w.hexadecimal = true;
  } else {
    add_digit(w, c);
  }
}

std::optional<std::int16_t> word_value(const NumberWord& w) {
  // Having no digits covers the empty word, a lone sign and a bare "$".
  if (w.broken || w.digits == 0) return std::nullopt;
  auto magnitude = static_cast<std::uint32_t>(w.magnitude);
  std::uint32_t value = w.negative ? 0u - magnitude : magnitude;  // wraps as 32 bits
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(value & 0xFFFF));
}

std::optional<std::int16_t> parse_whole_number(std::string_view word) {
  NumberWord w;
  for (char c : word) add_to_word(w, c);
  return word_value(w);
}

}  // namespace console

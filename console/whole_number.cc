/*
 * Parses a word held in full: the sign is stripped, a "$" then picks the hexadecimal parser over
 * the decimal one, and the magnitude that comes back is negated if need be and cut to 16 bits.
 */
#include "console/whole_number.h"

namespace console {

namespace {

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<std::uint32_t> parse_hex(std::string_view digits) {
  // Eight digits just fill 32 bits, so the multiplication below loses none; leading zeros count
  // towards the eight.
  if (digits.empty() || digits.size() > 8) return std::nullopt;
  std::uint32_t value = 0;
  for (char c : digits) {
    int d = hex_digit(c);
    if (d < 0) return std::nullopt;
    value = value * 16 + static_cast<std::uint32_t>(d);
  }
  return value;
}

std::optional<std::uint32_t> parse_decimal(std::string_view digits) {
  if (digits.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
    // Tested inside the loop, so a long run of digits stops before 64 bits can overflow.
    if (value >= (std::uint64_t{1} << 31)) return std::nullopt;
  }
  return static_cast<std::uint32_t>(value);
}

}  // namespace

std::optional<std::int16_t> parse_whole_number(std::string_view word) {
  bool negative = false;
  if (!word.empty() && (word[0] == '+' || word[0] == '-')) {
    negative = word[0] == '-';
    word.remove_prefix(1);
  }
  std::optional<std::uint32_t> magnitude =
      !word.empty() && word[0] == '$' ? parse_hex(word.substr(1)) : parse_decimal(word);
  if (!magnitude) return std::nullopt;
  std::uint32_t value = negative ? 0u - *magnitude : *magnitude;  // wraps as 32 bits
  // For example, "-40000" wraps to 0xFFFF63C0, whose low half 0x63C0 gives 25536.
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(value & 0xFFFF));
}

}  // namespace console

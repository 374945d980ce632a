#include "console/text/whole_number.h"

#include <gtest/gtest.h>

namespace console {
namespace {

struct NumberCase {
  const char* word;
  bool valid;
  std::int16_t value;
};

TEST(WholeNumber, AcceptsTheWholeNumberFormsAndKeepsTheLow16Bits) {
  const NumberCase cases[] = {
      {"45", true, 45},
      {"9", true, 9},  // the highest digit, first and last
      {"99", true, 99},
      {"-9", true, -9},
      {"$9", true, 9},
      {"$f", true, 15},  // the highest hexadecimal digit in either case
      {"$F", true, 15},
      {"$a", true, 10},  // and the lowest letter
      {"$A", true, 10},
      {"$ff", true, 255},
      {"+45", true, 45},
      {"-5", true, -5},
      {"0045", true, 45},
      {"$2D", true, 45},
      {"$2d", true, 45},
      {"-$10", true, -16},
      {"$FFFFFFFF", true, -1},
      {"32767", true, 32767},
      {"32768", true, -32768},   // low 16 bits of a value above the 16-bit range
      {"65581", true, 45},
      {"2147483647", true, -1},
      {"-2147483647", true, 1},
      {"2147483648", false, 0},  // magnitude must stay below 2^31
      {"-2147483648", false, 0},
      {"$123456789", false, 0},  // nine hex digits
      {"$", false, 0},
      {"", false, 0},
      {"+", false, 0},
      {"-", false, 0},
      {"45min", false, 0},
      {"4a", false, 0},
      {"4.5", false, 0},
      {"$G", false, 0},
      // The characters just outside each range of digits.
      {"4/", false, 0},
      {"4:", false, 0},
      {"$/", false, 0},
      {"$@", false, 0},
      {"$`", false, 0},
      {"$g", false, 0},
      {"++4", false, 0},
      {"99999999999999999999", false, 0},
      {"00000000000000000000045", true, 45},  // leading zeros add no magnitude
      {"-0000000000000000000005", true, -5},
      {"$00000002D", false, 0},               // but count as hexadecimal digits
      {"0000000000000000000x", false, 0},
      {"4$5", false, 0},
  };
  for (const NumberCase& c : cases) {
    std::optional<std::int16_t> got = parse_whole_number(c.word);
    EXPECT_EQ(got.has_value(), c.valid) << '"' << c.word << '"';
    if (got && c.valid) {
      EXPECT_EQ(*got, c.value) << '"' << c.word << '"';
    }
  }
}

}  // namespace
}  // namespace console

/*
 * Escapes the backslash as well, so that \x1B in the result can only mean the single byte 27.
 */
#include "escaped.h"

#include <cstdio>

namespace test_support {

std::string escaped(std::string_view bytes) {
  std::string out;
  // Unsigned, since a negative char would be widened and print as \xFFFFFFFF.
  for (unsigned char ch : bytes) {
    if (ch >= 0x20 && ch < 0x7f && ch != '\\') {
      out += static_cast<char>(ch);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", ch);
      out += hex;
    }
  }
  return out;
}

}  // namespace test_support

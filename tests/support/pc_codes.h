// Decoded keys as read_key gives them, one byte after another: a
// character's code, or for a key without a character 0 and its PC scan code.
#pragma once

#include <vector>

#include "console/keys/key_decoder.h"

namespace test_support {

inline void append_pc_codes(std::vector<int>& out, const console::DecodedKeys& keys) {
  for (int i = 0; i < keys.count; ++i) {
    if (keys.keys[i].extended) out.push_back(0);
    out.push_back(keys.keys[i].code);
  }
}

}  // namespace test_support

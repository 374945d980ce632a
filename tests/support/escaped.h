// Bytes made readable for failure messages.
#pragma once

#include <string>
#include <string_view>

namespace test_support {

// Printable ASCII as it is, every other byte and the backslash as \xNN.
std::string escaped(std::string_view bytes);

}  // namespace test_support

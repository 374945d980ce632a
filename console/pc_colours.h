// The PC's 16 text colours by their number.
#pragma once

namespace console {

enum class Colour : unsigned char {
  black, blue, green, cyan, red, magenta, brown, light_grey,
  dark_grey, light_blue, light_green, light_cyan, light_red, light_magenta, yellow, white,
};

// The colour of text before any is chosen and of a cleared screen.
constexpr unsigned char normal_colour = static_cast<unsigned char>(Colour::light_grey);

}  // namespace console

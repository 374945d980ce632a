// The PC's 16 text colours by their number.
#pragma once

namespace console {

enum class Colour : unsigned char {
  black, blue, green, cyan, red, magenta, brown, light_grey,
  dark_grey, light_blue, light_green, light_cyan, light_red, light_magenta, yellow, white,
};

// The colour of text before any is chosen and of a cleared screen.
constexpr unsigned char normal_colour = static_cast<unsigned char>(Colour::light_grey);

// The ANSI colour index (the X of ESC [ 3X m) of a PC colour's base colour,
// its number without the bright bit: the PC counts blue as 1 and red as 4,
// ANSI the other way round.
constexpr int ansi_index(unsigned char colour) {
  constexpr int of_base[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return of_base[colour & 7];
}

}  // namespace console

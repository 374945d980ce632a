// Pictures of the programs' screens for the README: runs the real setup and
// bulletin in a pseudo-terminal on the demo data and draws what the terminal
// emulator shows as SVG images of 80x25 text cells in the PC's colours, and
// the files bulletin writes: VZBG10.TXT as a PC shows it, VZBG10.ANS as the
// emulator does.
#pragma once

#include <string>
#include <vector>

namespace screen_pictures {

// The built programs and the sample configuration they run on.
struct Inputs {
  std::string setup;
  std::string bulletin;
  std::string make_userfile;
  std::string config;  // a CONFIG10.VZ; copied, never written
};

struct Picture {
  std::string file_name;  // "title.svg", ...
  std::string svg;
};

// Takes every picture, in a scratch folder of its own. Throws
// std::runtime_error, with the screen as shown, when a program does not
// show what is expected or ends otherwise than with status 0.
std::vector<Picture> take_pictures(const Inputs& inputs);

// Writes the pictures into folder, which is created when missing.
void write_pictures(const std::vector<Picture>& pictures, const std::string& folder);

// The names of the pictures that differ from the SVG files in folder or are
// missing there, and of SVG files in folder that are no picture, sorted.
std::vector<std::string> stale_files(const std::vector<Picture>& pictures, const std::string& folder);

}  // namespace screen_pictures

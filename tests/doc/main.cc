// screen_pictures: draws the README's pictures of the programs' screens.
//
//   screen_pictures write FOLDER          writes the pictures into FOLDER
//   screen_pictures check FOLDER SCRATCH  writes them into SCRATCH and fails
//                                         when FOLDER holds other ones
//
// The programs and the demo data are those of the build it belongs to.
#include <cstdio>
#include <exception>
#include <string>

#include "screen_pictures.h"

namespace {

constexpr const char* refresh_command = "scripts/screenshots.sh";

int check(const std::vector<screen_pictures::Picture>& pictures, const std::string& folder,
          const std::string& scratch) {
  screen_pictures::write_pictures(pictures, scratch);
  const auto stale = screen_pictures::stale_files(pictures, folder);
  if (stale.empty()) return 0;
  std::fprintf(stderr, "The pictures of the screens in doc/screens/ are not those the programs draw now:\n");
  for (const std::string& name : stale) std::fprintf(stderr, "  %s\n", name.c_str());
  std::fprintf(stderr, "The pictures as drawn now are in %s.\nRefresh them with: %s\n", scratch.c_str(),
               refresh_command);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (!((mode == "write" && argc == 3) || (mode == "check" && argc == 4))) {
    std::fprintf(stderr, "usage: screen_pictures write FOLDER | screen_pictures check FOLDER SCRATCH\n");
    return 2;
  }
  try {
    const auto pictures = screen_pictures::take_pictures(
        {.setup = SETUP_BINARY, .bulletin = BULLETIN_BINARY, .make_userfile = MAKE_USERFILE_BINARY, .config = DEMO_CONFIG});
    if (mode == "check") return check(pictures, argv[2], argv[3]);
    screen_pictures::write_pictures(pictures, argv[2]);
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "screen_pictures: %s\n", e.what());
    return 1;
  }
}

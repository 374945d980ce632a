#include "bulletin/run_bulletin.h"

#include "bulletin/bulletin_writer.h"
#include "bulletin/player_file.h"
#include "console/console.h"

namespace bulletin {

void run_bulletin() {
  // Filled once, read for every category until the program ends.
  static PlayerTable players;
  console::clear_screen();
  console::write_line("Reading USERFILE.VZ");
  if (!read_players(players)) {
    console::write_line("Can't find USERFILE.VZ!");
    return;
  }
  console::write_line("Creating VZBG10.TXT");
  write_bulletin(players);
}

}  // namespace bulletin

// The bulletin program from start to end.
#pragma once

#include "bulletin/bulletin_writer.h"

namespace bulletin {

// What the command line asks for: the colour bulletin too when the first
// argument is "--ansi"; any other argument is ignored.
Bulletins bulletins_of(int argc, const char* const* argv);

// Reads the player file, ranks the players, makes the bulletin's lines and
// writes the bulletins, telling the user each stage; when the player file
// cannot be opened, says so and returns.
void run_bulletin(Bulletins bulletins);

}  // namespace bulletin

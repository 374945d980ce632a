// The bulletin program from start to end.
#pragma once

#include <cstdint>
#include <string_view>

#include "bulletin/bulletin_writer.h"

namespace bulletin {

// The program's options, as the command line gives them: "--ansi" asks for
// VZBG10.ASC and VZBG10.ANS, "--html" for VZBG10.HTM.
inline constexpr std::string_view options[] = {"ansi", "html"};

// The files the options chosen ask for (bit i set: options[i] was given).
Bulletins bulletins_of(std::uint32_t chosen);

// Reads the player file, ranks the players, makes the bulletin's lines and
// writes the bulletins, telling the user each stage; when the player file
// cannot be opened, says so and returns.
void run_bulletin(Bulletins bulletins);

}  // namespace bulletin

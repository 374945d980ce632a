// The error numbers of the run-time error report that the game's files and
// the programs' ends give, named once for the programs and the tests. The
// console and the file layer both use them; this header needs neither.
#pragma once

namespace game_files::error {

constexpr int short_read = 100;      // a record read got less than a whole record
constexpr int short_write = 101;     // the disk took less than was written
constexpr int invalid_number = 106;  // a text that should be a whole number is none
constexpr int break_key = 255;       // the exit status after the break key

}  // namespace game_files::error

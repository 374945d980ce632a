// The names of the temporary files that a replacement writes beside the
// file it replaces: "." + the file's name + ".vztmp-" + ten ASCII letters
// or digits. Only a name of exactly that form is ever taken for a
// temporary file and removed, so that the sysop's own files beside the
// game's (".CONFIG10.VZ.backup", ".CONFIG10.VZ.OLD001", the names an older
// version gave its temporary files) always stay.
#pragma once

#include <string>
#include <string_view>

namespace game_files {

// How the file system compares names: exactly (POSIX), or without regard
// to the case of ASCII letters (Windows; other letters are compared as
// they are, which can only keep a name, never remove one).
enum class NameCase { exact, ascii_folded };

// A new temporary file name for the file called final_name, its ten letters
// and digits drawn at random.
std::string new_temporary_name(std::string_view final_name);

// Whether name is a temporary file's name for the file called final_name.
bool is_temporary_name(std::string_view name, std::string_view final_name, NameCase name_case);

}  // namespace game_files

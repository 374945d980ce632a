// The game's configuration file CONFIG10.VZ: its fourteen settings, read
// once at the start and written back whole at the end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>

#include "game_files/game_file.h"

namespace setup {

// The fourteen settings. Text fields hold 8-bit characters and never more
// than their field's maximum (config_fields).
struct ConfigRecord {
  std::string hours_between_calls;
  std::string new_users_validated;
  std::string quick_login;
  std::string staff_room_password;
  std::string access_password;
  std::string sysop_password;
  std::string files_path;
  std::string messages_path;
  std::string com_port;
  std::string max_baud_rate;
  std::string sysop_handle;
  std::string complex_name;
  std::int16_t minutes_per_call = 0;
  std::int16_t min_post_call_ratio = 0;

  bool operator==(const ConfigRecord&) const = default;
};

// One line of the file: a text of at most max characters, or a whole number
// (number set, text null, max 0). The name is the setting's as its menu
// shows it.
struct ConfigField {
  const char* name;
  std::string ConfigRecord::*text;
  std::int16_t ConfigRecord::*number;
  std::size_t max;
};

// The file's lines in order; the loader, the saver and the menus all go by it.
inline constexpr ConfigField config_fields[] = {
    {"Hours Between Calls", &ConfigRecord::hours_between_calls, nullptr, 40},
    {"New Users Auto-Validated", &ConfigRecord::new_users_validated, nullptr, 1},
    {"Use QUICK-LOGIN at load-up", &ConfigRecord::quick_login, nullptr, 1},
    {"Remote Pswrd (Staff Room)", &ConfigRecord::staff_room_password, nullptr, 20},
    {"1st Password", &ConfigRecord::access_password, nullptr, 10},
    {"2nd Password", &ConfigRecord::sysop_password, nullptr, 10},
    {"Path/Dir of Files", &ConfigRecord::files_path, nullptr, 40},
    {"Path/Dir of Messages", &ConfigRecord::messages_path, nullptr, 40},
    {"Com Port", &ConfigRecord::com_port, nullptr, 40},
    {"Maximum Baud Rate", &ConfigRecord::max_baud_rate, nullptr, 40},
    {"System Operator's Handle", &ConfigRecord::sysop_handle, nullptr, 40},
    {"Name of Complex Building", &ConfigRecord::complex_name, nullptr, 40},
    {"Minutes/Time per call", nullptr, &ConfigRecord::minutes_per_call, 0},
    {"Minimum Post/Call Ratio", nullptr, &ConfigRecord::min_post_call_ratio, 0},
};

// The field of a member, for tables that name fields by member.
template <typename Member>
constexpr const ConfigField& config_field(Member ConfigRecord::*member) {
  for (const ConfigField& f : config_fields) {
    if constexpr (std::is_same_v<Member, std::string>) {
      if (f.text == member) return f;
    } else {
      if (f.number == member) return f;
    }
  }
  throw "no such field";  // unreachable for the record's members; fails a constant evaluation
}

// Where the settings came from: the name the file was found under, which a
// save writes back, and the file loaded with who could use it: the save
// replaces only that file, giving the new one its access as it is then, or
// this access when nothing stands at the name by the time of the save.
struct ConfigSource {
  std::string path;
  game_files::FileAccess access;
};

// A failure met while reading the file, reported when setup draws its title.
struct ReadFailure {
  int error = 0;  // 0: none
  std::string reason{};
};

// What a load gives: no file at all (found false), or the settings read,
// their source, any failure met on the way, and why a save would be refused
// as far as a look tells (game_files::Cause::system for nothing known).
struct LoadedConfig {
  bool found = false;
  ConfigRecord record{};
  ConfigSource source{};
  ReadFailure failure{};
  game_files::Cause save_refusal = game_files::Cause::system;
};

// The fourteen lines must end within the file's first bytes up to this
// many: a real CONFIG10.VZ holds under 2 KiB, and nothing beyond is read.
inline constexpr std::uint64_t config_read_limit = 1048576;

// Reads CONFIG10.VZ. A failure to open it (other than there being no file),
// or lines that do not end within config_read_limit bytes
// (error::file_too_large), end the program through run_time_error.
LoadedConfig load_config();

// Whether to save again after a failure that may pass (the disk full, the
// file held), as the sysop answers; false to leave without saving.
using TryAgain = bool (*)(const std::string& path, game_files::Passing cause);

// Writes the record's fourteen fields to the source's file, replacing it
// atomically with the source's access. A failure that may pass is put to
// try_again, when given, and the save made again as often as it answers
// true; any other failure, or one not tried again, ends the program through
// run_time_error.
void save_config(const ConfigSource& source, const ConfigRecord& record, TryAgain try_again = nullptr);

// The file's bytes for a record: fourteen lines ended by CR LF.
std::string config_file_text(const ConfigRecord& c);

}  // namespace setup

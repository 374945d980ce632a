// The game's configuration file CONFIG10.VZ and the one ConfigRecord that
// setup holds for the whole run.
#pragma once

#include <cstdint>
#include <string>

namespace setup {

// The fourteen settings, in the order of the file's lines. Text fields hold
// 8-bit characters and never more than their maximum (config_field_max).
struct ConfigRecord {
  std::string hours_between_calls;  // line 1, at most 40
  std::string new_users_validated;  // line 2, at most 1
  std::string quick_login;          // line 3, at most 1
  std::string staff_room_password;  // line 4, at most 20
  std::string access_password;      // line 5, at most 10
  std::string sysop_password;       // line 6, at most 10
  std::string files_path;           // line 7, at most 40
  std::string messages_path;        // line 8, at most 40
  std::string com_port;             // line 9, at most 40
  std::string max_baud_rate;        // line 10, at most 40
  std::string sysop_handle;         // line 11, at most 40
  std::string complex_name;         // line 12, at most 40
  std::int16_t minutes_per_call = 0;     // line 13
  std::int16_t min_post_call_ratio = 0;  // line 14

  bool operator==(const ConfigRecord&) const = default;
};

// The program's one record.
extern ConfigRecord config;

inline constexpr const char* config_file_name = "CONFIG10.VZ";

// Fills config from CONFIG10.VZ, or shows the missing-file message and ends
// the program with status 0 when it cannot be opened. A failure while
// reading is left pending for the next checked step.
void load_config();

// Writes all fourteen fields to CONFIG10.VZ, replacing it atomically; a
// failure ends the program through run_time_error.
void save_config();

// The file's bytes for a record: fourteen lines ended by CR LF.
std::string config_file_text(const ConfigRecord& r);

}  // namespace setup

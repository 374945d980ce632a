/*
 * Builds one configuration record and turns it into text by walking setup's field table, so the
 * single lines, the whole file and its changed variants share one order. Replacements are made on
 * bare lines, and the CR LF ends go on last.
 */
#include "sample_config.h"

namespace test_support {

setup::ConfigRecord sample_record() {
  return {
      .hours_between_calls = "4",
      .new_users_validated = "Y",
      .quick_login = "N",
      .staff_room_password = "Staff Key",
      .access_password = "Access",
      .sysop_password = "Sysop",
      .files_path = "C:\\GAME",
      .messages_path = "C:\\GAME\\MSG",
      .com_port = "1016",
      .max_baud_rate = "2400",
      .sysop_handle = "The Sysop",
      .complex_name = "Tower of Skarn",
      .minutes_per_call = 45,
      .min_post_call_ratio = 10,
  };
}

std::vector<std::string> config_lines_of(const setup::ConfigRecord& r) {
  std::vector<std::string> lines;
  // A null text pointer marks a number field, so 45 minutes becomes "45".
  for (const setup::ConfigField& f : setup::config_fields)
    lines.push_back(f.text ? r.*f.text : std::to_string(r.*f.number));
  return lines;
}

std::string config_file_of(const setup::ConfigRecord& r) { return crlf_lines(config_lines_of(r)); }

std::vector<std::string> sample_config_lines() { return config_lines_of(sample_record()); }

std::string sample_config_file(const std::vector<std::pair<int, std::string>>& changes) {
  std::vector<std::string> lines = sample_config_lines();
  // at() throws for an index outside the lines, a negative one included; a later change to the
  // same line wins.
  for (const auto& [line, text] : changes) lines.at(static_cast<std::size_t>(line)) = text;
  return crlf_lines(lines);
}

}  // namespace test_support

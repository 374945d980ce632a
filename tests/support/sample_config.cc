#include "sample_config.h"

namespace test_support {

std::vector<std::string> sample_config_lines() {
  return {"4",         "Y",         "N",    "Staff Key", "Access",    "Sysop",          "C:\\GAME",
          "C:\\GAME\\MSG", "1016", "2400", "The Sysop", "Tower of Skarn", "45", "10"};
}

std::string config_lines(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += line + "\r\n";
  return out;
}

std::string sample_config_file(const std::vector<std::pair<int, std::string>>& changes) {
  std::vector<std::string> lines = sample_config_lines();
  for (const auto& [line, text] : changes) lines.at(static_cast<std::size_t>(line)) = text;
  return config_lines(lines);
}

}  // namespace test_support

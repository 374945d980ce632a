#include "save_faults.h"

#include <map>
#include <stdexcept>

#include "demo/player_records.h"

namespace reliability {

namespace {

std::string expected_setup_save() {
  Config c = sample_record();
  c.new_users_validated = "Y";
  return config_file_of(c);
}

std::string old_setup_file() {
  Config c = sample_record();
  c.new_users_validated = "Yes";
  std::vector<std::string> lines = test_support::config_lines_of(c);
  std::string& minutes = lines.at(lines.size() - 2);
  minutes = "00" + minutes;
  return test_support::crlf_lines(lines) + "\x1a";
}

std::string players() {
  using TestPlayer = player_records::Player;
  return player_records::player_file_bytes({
      TestPlayer{.record = 1, .name = "Ann", .experience = 915, .level = 7, .kills = 3},
      TestPlayer{.record = 2, .name = "Bob", .experience = 407, .level = 9, .kills = 12},
      TestPlayer{.record = 199, .name = "Grimwald the Patient", .experience = 98, .max_hit_points = 456},
  });
}

// A previous bulletin, recognisably not one this run would write.
const char* const old_bulletin = "\f\r\n \r\n  -:[ last week's bulletin ]:-\r\n";
const char* const old_colour_bulletin = "\x1b[2J\x1b[H\r\n \r\n\x1b[0;1;31;40m  -:[ last week's bulletin ]:-\r\n\x1b[0m";

// The files a good run of bulletin with these arguments writes, by name.
std::map<std::string, std::string> bulletin_reference(const std::vector<std::string>& args) {
  Folder reference;
  write_file(reference.file("USERFILE.VZ"), players());
  ChildResult run = run_child(BULLETIN_BINARY, reference.path, {.args = args});
  if (!run.exited || run.status != 0) throw std::runtime_error("bulletin reference run failed: " + describe(run));
  std::map<std::string, std::string> files;
  for (const std::string& name : entries_of(reference.path))
    if (name != "USERFILE.VZ") files[name] = read_file(reference.file(name)).value_or("");
  return files;
}

}  // namespace

SaveCase setup_case() {
  SaveCase c;
  c.name = "setup";
  c.program = SETUP_BINARY;
  c.replaced = "CONFIG10.VZ";
  c.temp_match = ".CONFIG10.VZ.";
  c.old_content = old_setup_file();
  c.new_content = expected_setup_save();
  c.input = "x0";
  c.done_text = "Configuration Set-Up Complete";
  return c;
}

SaveCase bulletin_case() {
  SaveCase c;
  c.name = "bulletin";
  c.program = BULLETIN_BINARY;
  c.replaced = "VZBG10.TXT";
  c.temp_match = ".VZBG10.TXT.";
  c.old_content = old_bulletin;
  c.kept_files = {"USERFILE.VZ"};
  c.done_text = "Creating VZBG10.TXT";
  // The new bulletin is what a run without faults writes; it is checked here
  // for its shape and for the players' lines before any test relies on it.
  const std::map<std::string, std::string> files = bulletin_reference({});
  if (files.size() != 1 || !files.contains("VZBG10.TXT"))
    throw std::runtime_error("bulletin reference run wrote other files than VZBG10.TXT");
  const std::optional<std::string> text = files.at("VZBG10.TXT");
  std::size_t lines = 0;
  for (std::size_t at = text->find("\r\n"); at != std::string::npos; at = text->find("\r\n", at + 2)) ++lines;
  if (lines != 69 || text->rfind("\f\r\n", 0) != 0 || text->find(" 1) Ann ...................... 915\r\n") == std::string::npos ||
      text->find("10)  .......................   0\r\n") == std::string::npos ||
      text->find(" 1) Grimwald the Patient ..... 456\r\n") == std::string::npos)
    throw std::runtime_error("bulletin reference run wrote an unexpected bulletin:\n" + escaped(*text));
  c.new_content = *text;
  return c;
}

SaveCase colour_bulletin_case() {
  const SaveCase plain = bulletin_case();
  SaveCase c;
  c.name = "bulletin_colour";
  c.program = BULLETIN_BINARY;
  c.args = {"--ansi"};
  c.replaced = "VZBG10.ANS";
  c.temp_match = ".VZBG10.ANS.";
  c.old_content = old_colour_bulletin;
  c.kept_files = {"USERFILE.VZ"};
  c.done_text = "Creating VZBG10.ANS";
  c.written_first = SaveCase::Earlier{"VZBG10.TXT", plain.old_content, plain.new_content};
  // The plain bulletin as without --ansi, and a colour one beside it.
  const std::map<std::string, std::string> files = bulletin_reference(c.args);
  if (files.size() != 2 || files.at("VZBG10.TXT") != plain.new_content || !files.contains("VZBG10.ANS") ||
      !files.at("VZBG10.ANS").starts_with("\x1b[2J\x1b[H\r\n"))
    throw std::runtime_error("bulletin --ansi reference run wrote unexpected bulletins");
  c.new_content = files.at("VZBG10.ANS");
  return c;
}

const SaveCase& setup_files() {
  static const SaveCase c = setup_case();
  return c;
}

const SaveCase& bulletin_files() {
  static const SaveCase c = bulletin_case();
  return c;
}

const SaveCase& colour_bulletin_files() {
  static const SaveCase c = colour_bulletin_case();
  return c;
}

namespace {

bool reads_players(const SaveCase& c) { return c.program == BULLETIN_BINARY; }

}  // namespace

void prepare(const SaveCase& c, const Folder& folder) {
  write_file(folder.file(c.replaced), c.old_content);
  if (c.written_first) write_file(folder.file(c.written_first->name), c.written_first->old_content);
  if (reads_players(c)) write_file(folder.file("USERFILE.VZ"), players());
}

namespace {

std::string check_files(const SaveCase& c, const Folder& folder, const std::string& expected) {
  std::string problems;
  std::optional<std::string> now = read_file(folder.file(c.replaced));
  if (!now)
    problems += " " + c.replaced + " is gone;";
  else if (*now != expected)
    problems += " " + c.replaced + " holds \"" + escaped(*now) + "\";";
  if (reads_players(c) && read_file(folder.file("USERFILE.VZ")) != players()) problems += " USERFILE.VZ changed;";
  std::vector<std::string> names = c.kept_files;
  names.push_back(c.replaced);
  if (c.written_first) {
    names.push_back(c.written_first->name);
    if (read_file(folder.file(c.written_first->name)) != c.written_first->new_content)
      problems += " " + c.written_first->name + " is not the new one;";
  }
  problems += unexpected_entries(folder.path, names);
  return problems;
}

}  // namespace

std::string check_untouched(const SaveCase& c, const Folder& folder) { return check_files(c, folder, c.old_content); }

std::string check_saved(const SaveCase& c, const Folder& folder) { return check_files(c, folder, c.new_content); }

}  // namespace reliability

/*
 * Describes one save by setup and one by bulletin as data, so that the same fault tests can run on
 * both. A test takes a case, calls prepare on an empty folder, runs the program there, and then
 * calls check_untouched or check_saved. The old and new contents are compared byte for byte, so
 * the builders here must give the same bytes on each call.
 */
#include "save_faults.h"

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
  // The minutes are the last line but one. Zeros in front keep the value but change the bytes: 45
  // would become 0045.
  std::string& minutes = lines.at(lines.size() - 2);
  minutes = "00" + minutes;
  return test_support::crlf_lines(lines) + "\x1a";
}

// Used for the reference run, for prepare and for the check afterwards, so a change here reaches
// all three. Ann has the most experience and Grimwald the most hit points, which bulletin_case
// looks for in the lists.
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

// Runs the real program once to learn the new content, and throws if that run fails or its
// bulletin has the wrong shape.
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
  Folder reference;
  write_file(reference.file("USERFILE.VZ"), players());
  ChildResult run = run_child(c.program, reference.path);
  std::optional<std::string> text = read_file(reference.file("VZBG10.TXT"));
  if (!run.exited || run.status != 0 || !text) throw std::runtime_error("bulletin reference run failed: " + describe(run));
  std::size_t lines = 0;
  for (std::size_t at = text->find("\r\n"); at != std::string::npos; at = text->find("\r\n", at + 2)) ++lines;
  // With only three players the tenth place must be an empty filler line. The rfind from position
  // 0 tests that the text starts with the form feed line.
  if (lines != 69 || text->rfind("\f\r\n", 0) != 0 || text->find(" 1) Ann ...................... 915\r\n") == std::string::npos ||
      text->find("10)  .......................   0\r\n") == std::string::npos ||
      text->find(" 1) Grimwald the Patient ..... 456\r\n") == std::string::npos)
    throw std::runtime_error("bulletin reference run wrote an unexpected bulletin:\n" + escaped(*text));
  c.new_content = *text;
  return c;
}

const SaveCase& setup_files() {
  static const SaveCase c = setup_case();
  return c;
}

// If bulletin_case throws, the static stays unset and the next call does the reference run again.
const SaveCase& bulletin_files() {
  static const SaveCase c = bulletin_case();
  return c;
}

void prepare(const SaveCase& c, const Folder& folder) {
  write_file(folder.file(c.replaced), c.old_content);
  if (c.name == "bulletin") write_file(folder.file("USERFILE.VZ"), players());
}

namespace {

// Gathers all problems instead of stopping at the first. A lost replaced file is named twice, as
// gone and as missing, and an unreadable player file counts as changed.
std::string check_files(const SaveCase& c, const Folder& folder, const std::string& expected) {
  std::string problems;
  std::optional<std::string> now = read_file(folder.file(c.replaced));
  if (!now)
    problems += " " + c.replaced + " is gone;";
  else if (*now != expected)
    problems += " " + c.replaced + " holds \"" + escaped(*now) + "\";";
  if (c.name == "bulletin" && read_file(folder.file("USERFILE.VZ")) != players()) problems += " USERFILE.VZ changed;";
  std::vector<std::string> names = c.kept_files;
  names.push_back(c.replaced);
  problems += unexpected_entries(folder.path, names);
  return problems;
}

}  // namespace

std::string check_untouched(const SaveCase& c, const Folder& folder) { return check_files(c, folder, c.old_content); }

std::string check_saved(const SaveCase& c, const Folder& folder) { return check_files(c, folder, c.new_content); }

}  // namespace reliability

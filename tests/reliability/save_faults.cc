/*
 * Builds the scenarios for tests in which a program's save goes wrong: which file is replaced,
 * what it held before, what a good save leaves, and how to run the program. For setup the expected
 * content is computed from the sample record, while for bulletin it is taken from a fault-free run
 * in a folder of its own. A test calls prepare() to lay out the old files, runs the program, then
 * passes the same case and folder to check_untouched() or check_saved(), which return a
 * description of the problems, empty when all is well.
 */
#include "save_faults.h"

#include <map>
#include <stdexcept>

#include "tests/support/player_records.h"

namespace reliability {

namespace {

// Differs from old_setup_file() in the "Y", the minutes without extra zeros and the missing 0x1A
// at the end, so a saved file can't be mistaken for the old one.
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
  // Leading zeros leave the number's value alone but change the bytes: 60 would stand as 0060.
  minutes = "00" + minutes;
  return test_support::crlf_lines(lines) + "\x1a";
}

// bulletin_case() looks for these values: Ann leads with 915 experience, and Grimwald, last in
// experience with 98, leads with 456 hit points. Three players also leave tenth place empty.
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
const char* const old_plain_copy = "\f\r\n \r\n  -:[ last week's plain copy ]:-\r\n";
// Starts with the clear-screen sequence, where every_form() requires a new one to start with a
// colour sequence before it.
const char* const old_colour_bulletin = "\x1b[2J\x1b[H\r\n \r\n\x1b[0;1;31;40m  -:[ last week's bulletin ]:-\r\n\x1b[0m";
const char* const old_web_page = "<!DOCTYPE html>\n<title>last week's top ten</title>\n";

// The files a good run of bulletin with these arguments writes, by name.
std::map<std::string, std::string> bulletin_reference(const std::vector<std::string>& args) {
  // The folder starts empty, so whatever is there after the run, other than the player file, was
  // written by bulletin.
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
  // The dots on both sides matter: the plain name CONFIG10.VZ doesn't contain this text, a
  // temporary name built around it does.
  c.temp_match = ".CONFIG10.VZ.";
  c.old_content = old_setup_file();
  c.new_content = expected_setup_save();
  // "x" leaves the opening screen and "0" at the menu starts the save.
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
  // Counts CR LF pairs, stepping over both bytes of each one found.
  for (std::size_t at = text->find("\r\n"); at != std::string::npos; at = text->find("\r\n", at + 2)) ++lines;
  if (lines != 69 || text->rfind("\f\r\n", 0) != 0 || text->find(" 1) Ann ...................... 915\r\n") == std::string::npos ||
      text->find("10)  .......................   0\r\n") == std::string::npos ||
      text->find(" 1) Grimwald the Patient ..... 456\r\n") == std::string::npos)
    throw std::runtime_error("bulletin reference run wrote an unexpected bulletin:\n" + escaped(*text));
  c.new_content = *text;
  return c;
}

namespace {

// The files of a run with --ansi --html, in the order it writes them, with
// their old contents and what a good run writes, checked for their shape.
std::vector<SaveCase::Earlier> every_form() {
  const SaveCase plain = bulletin_case();
  const std::map<std::string, std::string> files = bulletin_reference({"--ansi", "--html"});
  // In alphabetical order, as the map yields its keys, so that the comparison below is exact. The
  // list returned at the end is in writing order instead.
  const std::vector<std::string> names = {"VZBG10.ANS", "VZBG10.ASC", "VZBG10.HTM", "VZBG10.TXT"};
  std::vector<std::string> written;
  for (const auto& [name, content] : files) written.push_back(name);
  // The plain bulletin as without the options; the plain copy the same for
  // these names; the colour one and the page as their start shows them.
  if (written != names || files.at("VZBG10.TXT") != plain.new_content || files.at("VZBG10.ASC") != plain.new_content ||
      !files.at("VZBG10.ANS").starts_with("\x1b[0;40m\x1b[2J\x1b[H") ||
      !files.at("VZBG10.HTM").starts_with("<!DOCTYPE html>\n"))
    throw std::runtime_error("bulletin --ansi --html reference run wrote unexpected bulletins");
  return {{"VZBG10.TXT", plain.old_content, plain.new_content},
          {"VZBG10.ASC", old_plain_copy, files.at("VZBG10.ASC")},
          {"VZBG10.ANS", old_colour_bulletin, files.at("VZBG10.ANS")},
          {"VZBG10.HTM", old_web_page, files.at("VZBG10.HTM")}};
}

// The case of the form at `at` of every_form(), for a run with args, which
// writes the forms up to `last`.
SaveCase form_case(const char* name, std::size_t at, std::size_t last, std::vector<std::string> args) {
  // Runs bulletin twice, once without options and once with both, whatever args holds.
  const std::vector<SaveCase::Earlier> forms = every_form();
  SaveCase c;
  c.name = name;
  c.program = BULLETIN_BINARY;
  c.args = std::move(args);
  c.replaced = forms.at(at).name;
  c.temp_match = "." + c.replaced + ".";
  c.old_content = forms.at(at).old_content;
  c.new_content = forms.at(at).new_content;
  c.kept_files = {"USERFILE.VZ"};
  c.done_text = "Creating " + c.replaced;
  // For example, at = 1 and last = 2 give VZBG10.ASC as the replaced file, VZBG10.TXT as written
  // before it and VZBG10.ANS as written after it.
  c.written_first.assign(forms.begin(), forms.begin() + static_cast<std::ptrdiff_t>(at));
  for (std::size_t i = at + 1; i <= last; ++i) c.written_after.push_back(forms.at(i).name);
  return c;
}

}  // namespace

// With --ansi alone the colour bulletin, index 2, is the last form; --html adds the page at index
// 3.
SaveCase plain_copy_case() { return form_case("bulletin_plain_copy", 1, 2, {"--ansi"}); }
SaveCase colour_bulletin_case() { return form_case("bulletin_colour", 2, 2, {"--ansi"}); }
SaveCase web_page_case() { return form_case("bulletin_web_page", 3, 3, {"--ansi", "--html"}); }

// Built on the first call and shared from then on, as in the accessors below. If building throws,
// the next call tries again.
const SaveCase& setup_files() {
  static const SaveCase c = setup_case();
  return c;
}

const SaveCase& bulletin_files() {
  static const SaveCase c = bulletin_case();
  return c;
}

const SaveCase& plain_copy_files() {
  static const SaveCase c = plain_copy_case();
  return c;
}

const SaveCase& colour_bulletin_files() {
  static const SaveCase c = colour_bulletin_case();
  return c;
}

const SaveCase& web_page_files() {
  static const SaveCase c = web_page_case();
  return c;
}

// The pointers stay good because they refer to the accessors' static objects.
std::vector<const SaveCase*> other_forms() { return {&plain_copy_files(), &colour_bulletin_files(), &web_page_files()}; }

namespace {

bool reads_players(const SaveCase& c) { return c.program == BULLETIN_BINARY; }

}  // namespace

// Files in written_after are not created, so after a failed run check_files() reports one that
// exists as an unexpected entry.
void prepare(const SaveCase& c, const Folder& folder) {
  write_file(folder.file(c.replaced), c.old_content);
  for (const SaveCase::Earlier& earlier : c.written_first) write_file(folder.file(earlier.name), earlier.old_content);
  if (reads_players(c)) write_file(folder.file("USERFILE.VZ"), players());
}

namespace {

// Gathers every problem rather than stopping at the first. The saved flag only decides whether the
// later files must exist; the replaced file is judged by expected.
std::string check_files(const SaveCase& c, const Folder& folder, const std::string& expected, bool saved) {
  std::string problems;
  std::optional<std::string> now = read_file(folder.file(c.replaced));
  if (!now)
    problems += " " + c.replaced + " is gone;";
  else if (*now != expected)
    problems += " " + c.replaced + " holds \"" + escaped(*now) + "\";";
  // A missing player file is reported here too, since an empty optional never equals a string.
  if (reads_players(c) && read_file(folder.file("USERFILE.VZ")) != players()) problems += " USERFILE.VZ changed;";
  std::vector<std::string> names = c.kept_files;
  names.push_back(c.replaced);
  for (const SaveCase::Earlier& earlier : c.written_first) {
    names.push_back(earlier.name);
    // Holds for failed runs as well: these files were finished before the program reached the
    // replaced one.
    if (read_file(folder.file(earlier.name)) != earlier.new_content) problems += " " + earlier.name + " is not the new one;";
  }
  for (const std::string& later : c.written_after) {
    if (!saved) continue;  // a run that failed at `replaced` wrote none of them
    names.push_back(later);
    // Only presence is checked for the later files, not their content.
    if (!read_file(folder.file(later))) problems += " " + later + " is missing;";
  }
  // Catches a temporary file left behind, whose name is in none of the lists.
  problems += unexpected_entries(folder.path, names);
  return problems;
}

}  // namespace

// Untouched applies to the replaced file alone; the forms written before it must already be the
// new ones.
std::string check_untouched(const SaveCase& c, const Folder& folder) { return check_files(c, folder, c.old_content, false); }

std::string check_saved(const SaveCase& c, const Folder& folder) { return check_files(c, folder, c.new_content, true); }

}  // namespace reliability

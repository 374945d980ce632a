// Any bytes as CONFIG10.VZ. Whatever loads must survive a save: the save
// writes exactly config_file_text of the record and leaves no temporary file,
// the saved file loads without a failure and gives the same fourteen fields,
// and saving those writes the same bytes again.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>

#include "console/console.h"
#include "fuzz/fuzz_support.h"
#include "game_files/game_file_names.h"
#include "setup/config_file.h"

namespace {

using setup::ConfigRecord;

// Loads CONFIG10.VZ in a fresh console.
setup::LoadedConfig load() {
  setup::LoadedConfig loaded;
  const int status = fuzz::run("", [&] { loaded = setup::load_config(); });
  if (status != 0) fuzz::fail("load_config ended the program with status %d although the file is there", status);
  if (!loaded.found) fuzz::fail("load_config found no file although it is there");
  return loaded;
}

void check_field(const std::string& text, std::size_t max, int line) {
  if (text.size() > max) fuzz::fail("line %d loaded %zu characters, more than its %zu", line, text.size(), max);
  for (char c : text)
    if (c == '\r' || c == '\n' || c == 26)
      fuzz::fail("line %d holds a line end or Ctrl-Z: %s", line, fuzz::escaped(text).c_str());
}

void check_fields(const ConfigRecord& r) {
  int line = 0;
  for (const setup::ConfigField& f : setup::config_fields) {
    ++line;
    if (f.text != nullptr) check_field(r.*f.text, f.max, line);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::clear_files();
  fuzz::put_file(game_files::config_file_name, data, size);

  const setup::LoadedConfig first_load = load();
  const ConfigRecord& first = first_load.record;
  check_fields(first);
  const std::string first_text = setup::config_file_text(first);

  // The save, as setup makes it when the sysop leaves the main menu.
  if (const int status = fuzz::run("", [&] { setup::save_config(first_load.source, first); }))
    fuzz::fail("save_config failed with status %d", status);
  const std::optional<std::string> saved = fuzz::file(game_files::config_file_name);
  if (!saved) fuzz::fail("the save left no CONFIG10.VZ");
  if (*saved != first_text)
    fuzz::fail("the save wrote %s, not the record's text %s", fuzz::escaped(*saved).c_str(),
               fuzz::escaped(first_text).c_str());
  if (fuzz::file_names() != std::set<std::string>{game_files::config_file_name})
    fuzz::fail("the save left other files beside CONFIG10.VZ");

  const setup::LoadedConfig second_load = load();
  const ConfigRecord& second = second_load.record;
  if (second_load.failure.error != 0) fuzz::fail("the saved file loads with failure %d", second_load.failure.error);
  if (!(second == first))
    fuzz::fail("loading the saved file gives other fields: %s became %s (the first load met failure %d)",
               fuzz::escaped(first_text).c_str(), fuzz::escaped(setup::config_file_text(second)).c_str(),
               first_load.failure.error);

  // And the save of the reloaded record writes the same bytes again.
  if (const int status = fuzz::run("", [&] { setup::save_config(second_load.source, second); }))
    fuzz::fail("the second save failed with status %d", status);
  if (fuzz::file(game_files::config_file_name) != saved) fuzz::fail("the second save wrote other bytes");
  return 0;
}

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
#include "setup/config_file.h"

namespace {

using setup::ConfigRecord;

// Values no load leaves behind, so a field that a load fails to set shows.
ConfigRecord sentinel_record() {
  ConfigRecord r;
  for (std::string* field :
       {&r.hours_between_calls, &r.new_users_validated, &r.quick_login, &r.staff_room_password, &r.access_password,
        &r.sysop_password, &r.files_path, &r.messages_path, &r.com_port, &r.max_baud_rate, &r.sysop_handle,
        &r.complex_name})
    *field = std::string(50, '\r');  // a line end never enters a field, nor do 50 characters
  r.minutes_per_call = 12345;
  r.min_post_call_ratio = -12345;
  return r;
}

// Loads CONFIG10.VZ into a fresh console; returns the record and the pending
// failure the load left.
ConfigRecord load(int& pending) {
  fuzz::start_console(fuzz::null_fd(), fuzz::null_fd());
  setup::config = sentinel_record();
  try {
    setup::load_config();
  } catch (const console::ProgramEnd& end) {
    fuzz::fail("load_config ended the program with status %d although the file is there", end.status);
  }
  pending = console::pending_error();
  return setup::config;
}

void check_field(const std::string& text, std::size_t max, int line) {
  if (text.size() > max) fuzz::fail("line %d loaded %zu characters, more than its %zu", line, text.size(), max);
  for (char c : text)
    if (c == '\r' || c == '\n' || c == 26)
      fuzz::fail("line %d holds a line end or Ctrl-Z: %s", line, fuzz::shown(text).c_str());
}

void check_fields(const ConfigRecord& r) {
  check_field(r.hours_between_calls, 40, 1);
  check_field(r.new_users_validated, 1, 2);
  check_field(r.quick_login, 1, 3);
  check_field(r.staff_room_password, 20, 4);
  check_field(r.access_password, 10, 5);
  check_field(r.sysop_password, 10, 6);
  check_field(r.files_path, 40, 7);
  check_field(r.messages_path, 40, 8);
  check_field(r.com_port, 40, 9);
  check_field(r.max_baud_rate, 40, 10);
  check_field(r.sysop_handle, 40, 11);
  check_field(r.complex_name, 40, 12);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::enter_private_folder("fuzz_config_loader");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::write_file(setup::config_file_name, data, size);

  int first_pending = 0;
  const ConfigRecord first = load(first_pending);
  check_fields(first);
  const std::string first_text = setup::config_file_text(first);

  // The save, as setup makes it when the sysop leaves the main menu.
  try {
    setup::save_config();
  } catch (const console::ProgramEnd& end) {
    fuzz::fail("save_config failed with status %d", end.status);
  }
  const std::optional<std::string> saved = fuzz::read_file(setup::config_file_name);
  if (!saved) fuzz::fail("the save left no CONFIG10.VZ");
  if (*saved != first_text)
    fuzz::fail("the save wrote %s, not the record's text %s", fuzz::shown(*saved).c_str(),
               fuzz::shown(first_text).c_str());
  if (fuzz::folder_entries() != std::set<std::string>{setup::config_file_name})
    fuzz::fail("the save left other files beside CONFIG10.VZ");

  int second_pending = 0;
  const ConfigRecord second = load(second_pending);
  if (second_pending != 0) fuzz::fail("the saved file loads with failure %d pending", second_pending);
  if (!(second == first))
    fuzz::fail("loading the saved file gives other fields: %s became %s (first load left %d pending)",
               fuzz::shown(first_text).c_str(), fuzz::shown(setup::config_file_text(second)).c_str(), first_pending);

  // And the save of the reloaded record writes the same bytes again.
  try {
    setup::save_config();
  } catch (const console::ProgramEnd& end) {
    fuzz::fail("the second save failed with status %d", end.status);
  }
  if (fuzz::read_file(setup::config_file_name) != saved) fuzz::fail("the second save wrote other bytes");
  return 0;
}

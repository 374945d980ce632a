// The sysop's own files beside the game's: copies named like the game's
// files (".CONFIG10.VZ.backup", ".VZBG10.TXT.backup") and the temporary
// files of an older version (".CONFIG10.VZ.OLD001") are never taken for a
// killed run's temporary file. Every start of setup, however it is left,
// and every bulletin keeps them whole, while the killed runs' temporaries
// of the file it replaces go.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/support/player_records.h"
#include "reliability_support.h"
#include "terminal_support.h"

namespace reliability {
namespace {

using pty_test::Session;

struct SysopFile {
  const char* name;
  const char* content;
};
const SysopFile sysop_files[] = {
    {".CONFIG10.VZ.backup", "the sysop's copy of the configuration\r\n"},
    {".VZBG10.TXT.backup", "the sysop's copy of the bulletin\r\n"},
    {".CONFIG10.VZ.OLD001", "an older version's temporary file\r\n"},
};
const char* const killed_config_save = ".CONFIG10.VZ.vztmp-k1LLed0000";
const char* const killed_bulletin = ".VZBG10.TXT.vztmp-k1LLed0000";

// setup in a pseudo-terminal, at its main menu, then the keys; its exit
// status, or -1 when it does not get there or dies of a signal.
int setup_at_main_menu_then(const Folder& folder, const std::string& keys) {
  Session s(setup_options(folder));
  const Place& main_menu = places[1];  // the table starts at the title, then the main menu
  if (!go_to(s, main_menu) || !wait_idle(s) || !s.send(keys)) return -1;
  const auto end = s.wait_exit();
  return end && !end->signalled ? end->code : -1;
}

int child_status(const std::string& program, const Folder& folder) {
  const ChildResult run = run_child(program, folder.path);
  return run.exited ? run.status : -1;
}

struct StartOf {
  const char* name;
  std::function<int(const Folder&)> start;  // runs the program; its exit status
  int status;
  const char* removed;  // the killed run's temporary of the file it replaces
};

const StartOf runs[] = {
    {"setup left with Ctrl-C", [](const Folder& f) { return setup_at_main_menu_then(f, "\x03"); }, 255,
     killed_config_save},
    {"setup saving", [](const Folder& f) { return setup_at_main_menu_then(f, "0"); }, 0, killed_config_save},
    {"setup whose keys end at the title", [](const Folder& f) { return child_status(SETUP_BINARY, f); }, 255,
     killed_config_save},
    {"bulletin", [](const Folder& f) { return child_status(BULLETIN_BINARY, f); }, 0, killed_bulletin},
};

TEST(SysopFiles, StayAtEveryStartWhileAKilledRunsTemporaryGoes) {
  for (const StartOf& run : runs) {
    SCOPED_TRACE(run.name);
    Folder folder;
    write_file(folder.file("CONFIG10.VZ"), config_file_of(sample_record()));
    write_file(folder.file("USERFILE.VZ"), player_records::player_file_bytes({}, 200));
    write_file(folder.file("VZBG10.TXT"), "old bulletin\r\n");
    for (const SysopFile& file : sysop_files) write_file(folder.file(file.name), file.content);
    for (const char* name : {killed_config_save, killed_bulletin}) write_file(folder.file(name), "left by a killed run");

    EXPECT_EQ(run.start(folder), run.status);
    for (const SysopFile& file : sysop_files) EXPECT_EQ(read_file(folder.file(file.name)), file.content) << file.name;
    std::vector<std::string> expected = {"CONFIG10.VZ", "USERFILE.VZ", "VZBG10.TXT"};
    for (const SysopFile& file : sysop_files) expected.push_back(file.name);
    for (const char* name : {killed_config_save, killed_bulletin})
      if (std::string(name) != run.removed) expected.push_back(name);
    EXPECT_EQ(unexpected_entries(folder.path, expected), "");
  }
}

}  // namespace
}  // namespace reliability

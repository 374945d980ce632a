// The two programs as the fault tests run them: a folder with the game's
// files, the keys, the file the run replaces, its old content and what a
// good run puts there.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tests/support/child_run.h"
#include "reliability_support.h"

namespace reliability {

struct SaveCase {
  std::string name;             // for test names: "setup", "bulletin"
  std::string program;          // the built program
  std::string replaced;         // the file a good run replaces
  std::string temp_match;       // what the temporary file's name holds
  std::string old_content;      // the replaced file before the run
  std::string new_content;      // the replaced file after a good run
  std::vector<std::string> kept_files;  // other files, never changed
  std::string input;            // keys on standard input
  std::string done_text;        // what a good run's output shows
  std::vector<std::string> args{};  // the program's arguments
  // The files the run replaces before `replaced`, in order: their content
  // before the run, and once the run has come to `replaced`, whatever
  // happens there.
  struct Earlier {
    std::string name;
    std::string old_content;
    std::string new_content;
  };
  std::vector<Earlier> written_first{};
  // The files a good run writes after `replaced`, not there before; a run
  // that fails at `replaced` leaves them out.
  std::vector<std::string> written_after{};
};

// setup: CONFIG10.VZ in a form the save rewrites (a word for a one-key
// field, leading zeros, a Ctrl-Z after the last line), keys "x" for the
// title and "0" to save and leave.
SaveCase setup_case();
// bulletin: a player file of a few players and a previous bulletin.
SaveCase bulletin_case();
// The other forms of the bulletin, each for what befalls it: bulletin
// --ansi writes VZBG10.TXT, VZBG10.ASC and VZBG10.ANS in turn, and with
// --html then VZBG10.HTM, so the files before the one in question are the
// new ones whenever the run comes to it.
SaveCase plain_copy_case();       // VZBG10.ASC, with --ansi
SaveCase colour_bulletin_case();  // VZBG10.ANS, with --ansi
SaveCase web_page_case();         // VZBG10.HTM, with --ansi --html
// Each of them, built once for the whole test program.
const SaveCase& setup_files();
const SaveCase& bulletin_files();
const SaveCase& plain_copy_files();
const SaveCase& colour_bulletin_files();
const SaveCase& web_page_files();
// The three other forms, in the order a run writes them.
std::vector<const SaveCase*> other_forms();

// Puts the case's files into the folder.
void prepare(const SaveCase& c, const Folder& folder);

// What is wrong with the folder after a run that did not save: the replaced
// file must hold its old content, the other files theirs (the file written
// first its new one), and nothing else may be there. Empty when all is well.
std::string check_untouched(const SaveCase& c, const Folder& folder);
// The same after a good run: the replaced file holds the new content.
std::string check_saved(const SaveCase& c, const Folder& folder);

}  // namespace reliability

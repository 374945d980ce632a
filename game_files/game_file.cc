/*
 * Turns a recorded failure into a line for the sysop, and holds the buffering that the platforms'
 * code for InputFile and Replacement shares. A step that fails stores its error number, cause and,
 * where one applies, a name through fail(); failure_text() later joins these with the file's name,
 * the outcome and a remedy. Reading runs from opened() through peek_byte(), which calls the
 * platform's fill() when the buffer is used up. Writing gathers bytes in pending_ until write()
 * hands them to the platform's flush(), and commit() must follow for the rest to reach the file.
 */
#include "game_files/game_file.h"

#include "game_files/error_numbers.h"

namespace game_files {

namespace {

// The cause of a failure, after the file's name.
std::string cause_text(const Failure& failure, std::string_view system_text) {
  // Each text follows the file's name directly, so it brings its own leading space or colon.
  const std::string& who = failure.who;
  switch (failure.cause) {
    case Cause::system:
      // A short write is worded here, and system_text is then ignored.
      return failure.error == error::short_write ? ": the disk is full" : ": " + std::string(system_text);
    case Cause::link_of_other_user:
      return " is a link of another user's: not followed";
    case Cause::link_open_to_others:
      return " is a link that others may change (its permissions): not followed";
    case Cause::link_in_open_folder:
      return " is a link in a folder others can change: not followed";
    case Cause::link_with_other_names:
      return " is a symbolic link with other names (hard links): not followed";
    case Cause::folder_in_open_folder:
      return " is a link that leads through a folder others can change: not followed";
    case Cause::hard_links_unprotected:
      return " is in a folder others can change, and hard links are not protected here "
             "(fs.protected_hardlinks is not 1, or /proc is not the kernel's): not used";
    case Cause::owner_not_trusted:
      return " belongs to " + who + ", who is not this account, root or the folder's owner, " +
             "in a folder others may write: not used";
    case Cause::not_the_loaded_file:
      return " is no longer the file loaded: another file took its name";
    case Cause::not_in_place:
      return " holds another file than the one written: someone who may write its folder put it there";
    case Cause::link_to_nothing:
      return " is a link to nothing";
    case Cause::not_regular:
      return " is no regular file";
    case Cause::read_only:
      return " is read-only";
    case Cause::owner_not_given:
      return " belongs to " + who;
    case Cause::group_not_given:
      return " is of the group " + who + ", which this account is not in";
    case Cause::folder_not_writable:
      // An empty who means that no other owner of the folder was found, so the text blames the
      // folder itself; fix_text() then has no account to suggest.
      return who.empty() ? ": its folder is read-only" : ": its folder may not be written by this account";
    case Cause::kept_aside:
      return " could not be put in place: the new one is kept as " + who;
    case Cause::attributes_not_given:
      return ": its attributes could not be given to the new file (" + std::string(system_text) + ")";
    case Cause::access_list_not_given:
      return ": its access list could not be given to the new file (" + std::string(system_text) + ")";
  }
  return "";
}

// What the sysop may do about a failure, or nothing.
std::string fix_text(std::string_view name, const Failure& failure, std::string_view program) {
  const std::string& who = failure.who;
  switch (failure.cause) {
    case Cause::read_only:
      return "make it writable: " + std::string(make_writable_command) + std::string(name);
    case Cause::owner_not_given:
      return "run " + std::string(program) + " as " + who + " to keep its owner";
    case Cause::group_not_given:
      return "run " + std::string(program) + " as a member of " + who + ", or chgrp the file";
    case Cause::folder_not_writable:
      return who.empty() ? "" : "run " + std::string(program) + " as " + who + ", the folder's owner";
    case Cause::hard_links_unprotected:
      return "sysctl fs.protected_hardlinks=1, or a folder only the sysop may write";
    case Cause::owner_not_trusted:
      return "remove it, or chown it to the sysop's account";
    case Cause::folder_in_open_folder:
      return "chmod go-w on the folders on the link's way, or a link to a folder only the sysop may change";
    case Cause::not_the_loaded_file:
      return "run " + std::string(program) + " again to edit the file now there";
    case Cause::not_in_place:
      return "check it before the game reads it; chmod go-w on the folder keeps others out";
    // The other causes have no remedy to offer, and the empty text makes failure_text() leave out
    // the brackets.
    default:
      return "";
  }
}

}  // namespace

std::string failure_text(std::string_view name, const Failure& failure, std::string_view system_text,
                         std::string_view program, std::string_view outcome) {
  const std::string fix = fix_text(name, failure, program);
  return std::string(name) + cause_text(failure, system_text) + std::string(outcome) +
         (fix.empty() ? "" : " (" + fix + ")");
}

bool old_file_kept(Cause cause) { return cause != Cause::kept_aside && cause != Cause::not_in_place; }

int InputFile::fail(int error, Cause cause) {
  // The name starts empty; a caller that has one sets failure_.who after this call.
  failure_ = {error, cause, {}};
  return error;
}

int Replacement::fail(int error, Cause cause, std::string who) {
  failure_ = {error, cause, std::move(who)};
  return error;
}

// Resets all reading state, since one object may open several files: an at_end_ left from the last
// would make the new one look empty. With pos_ and len_ equal, the first peek_byte() calls fill().
void InputFile::opened(Handle h) {
  handle_ = h;
  pos_ = len_ = 0;
  at_end_ = false;
  error_ = 0;
}

int InputFile::next_byte() {
  int b = peek_byte();
  // Moves on only past a real byte, so pos_ never passes len_ and repeated calls at the end keep
  // giving -1.
  if (b >= 0) ++pos_;
  return b;
}

int InputFile::peek_byte() {
  // The buffer is unsigned, so a byte 0xFF comes back as 255 and can't be taken for -1.
  if (pos_ < len_) return buffer_[pos_];
  // Once the end or an error is noted, the file is not read again; error() tells the two apart.
  if (at_end_ || error_ != 0 || !fill()) return -1;
  return buffer_[pos_];
}

int Replacement::write(std::string_view bytes) {
  if (error_ == 0) pending_.append(bytes);
  // The whole of pending_ goes out at once: 4000 bytes held plus 50 stay in memory, and 100 more
  // make 4150, all flushed together. An earlier error is returned again without another flush.
  int err = error_ != 0 ? error_ : pending_.size() >= 4096 ? flush() : 0;
  return err != 0 ? fail(err) : 0;
}

}  // namespace game_files

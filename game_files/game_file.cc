#include "game_files/game_file.h"

#include "game_files/error_numbers.h"

namespace game_files {

std::string failure_text(std::string_view name, const Failure& failure, std::string_view system_text,
                         std::string_view program) {
  std::string text(name);
  const std::string who = failure.who;
  switch (failure.cause) {
    case Cause::system:
      return text + (failure.error == error::short_write ? ": the disk is full" : ": " + std::string(system_text));
    case Cause::link_of_other_user:
      return text + " is a link of another user's: not followed";
    case Cause::link_open_to_others:
      return text + " is a link that others may change (its permissions): not followed";
    case Cause::link_in_open_folder:
      return text + " is a link in a folder others can change: not followed";
    case Cause::link_with_other_names:
      return text + " is a symbolic link with other names (hard links): not followed";
    case Cause::hard_links_unprotected:
      return text + " is in a folder others can change, and hard links are not protected here "
                    "(fs.protected_hardlinks is not 1, or /proc is not the kernel's): not used "
                    "(sysctl fs.protected_hardlinks=1, or a folder only the sysop may write)";
    case Cause::owner_not_trusted:
      return text + " belongs to " + who + ", who is not this account, root or the folder's owner, " +
             "in a folder others may write: not used (remove it, or chown it to the sysop's account)";
    case Cause::not_the_loaded_file:
      return text + " is no longer the file " + std::string(program) + " loaded: another file took its name";
    case Cause::not_in_place:
      return text + " holds another file than the one " + std::string(program) +
             " wrote: someone who may write its folder put it there";
    case Cause::link_to_nothing:
      return text + " is a link to nothing";
    case Cause::not_regular:
      return text + " is no regular file";
    case Cause::read_only:
      return text + " is read-only";
    case Cause::owner_not_given:
      return text + " belongs to " + who + ": run " + std::string(program) + " as " + who + " to keep its owner";
    case Cause::group_not_given:
      return text + " is of the group " + who + ": run " + std::string(program) + " as a member of " + who +
             " to keep its group";
    case Cause::folder_not_writable:
      if (who.empty()) return text + ": its folder is read-only";
      return text + ": its folder may not be written by this account: run " + std::string(program) + " as " + who +
             ", its owner";
    case Cause::kept_aside:
      return text + " could not be put in place: the new one is kept as " + who;
  }
  return text;
}

bool old_file_kept(Cause cause) { return cause != Cause::kept_aside && cause != Cause::not_in_place; }

int InputFile::fail(int error, Cause cause) {
  failure_ = {error, cause, {}};
  return error;
}

int Replacement::fail(int error, Cause cause, std::string who) {
  failure_ = {error, cause, std::move(who)};
  return error;
}

void InputFile::opened(Handle h) {
  handle_ = h;
  pos_ = len_ = 0;
  at_end_ = false;
  error_ = 0;
}

int InputFile::next_byte() {
  int b = peek_byte();
  if (b >= 0) ++pos_;
  return b;
}

int InputFile::peek_byte() {
  if (pos_ < len_) return buffer_[pos_];
  if (at_end_ || error_ != 0 || !fill()) return -1;
  return buffer_[pos_];
}

int Replacement::write(std::string_view bytes) {
  if (error_ == 0) pending_.append(bytes);
  int err = error_ != 0 ? error_ : pending_.size() >= 4096 ? flush() : 0;
  return err != 0 ? fail(err) : 0;
}

}  // namespace game_files

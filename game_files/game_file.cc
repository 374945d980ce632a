#include "game_files/game_file.h"

namespace game_files {

bool InputFile::opened(Handle h) {
  handle_ = h;
  pos_ = len_ = 0;
  at_end_ = false;
  error_ = 0;
  return true;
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
  if (error_ != 0) return error_;
  pending_.append(bytes);
  return pending_.size() >= 4096 ? flush() : 0;
}

}  // namespace game_files

// An in-memory terminal emulator (libvterm), fed with the renderer's bytes.
#pragma once

#include <string_view>

#include "tests/console/screen_match.h"

struct VTerm;
struct VTermScreen;

namespace render_check {

class Emulator {
 public:
  Emulator(int columns, int rows);
  ~Emulator();
  Emulator(const Emulator&) = delete;
  Emulator& operator=(const Emulator&) = delete;

  void feed(std::string_view bytes);
  void resize(int columns, int rows);
  // What it shows, for screen_mismatch.
  Terminal view(bool utf8 = true) const;

 private:
  VTerm* vt_;
  VTermScreen* screen_;
  int columns_;
  int rows_;
};

}  // namespace render_check

// An in-memory terminal emulator (libvterm), fed with the renderer's bytes.
#pragma once

#include <string_view>

#include "console/charset.h"

#include "tests/support/screen_match.h"

struct VTerm;
struct VTermScreen;

namespace render_check {

class Emulator {
 public:
  // A terminal that takes the charset: UTF-8, or an 8-bit charset whose
  // bytes from 128 up it shows as the charset's standard has them.
  Emulator(int columns, int rows, console::Charset charset = console::Charset::utf8);
  ~Emulator();
  Emulator(const Emulator&) = delete;
  Emulator& operator=(const Emulator&) = delete;

  void feed(std::string_view bytes);
  // A new window size, as a terminal takes it: what it shows is kept as far
  // as it fits.
  void resize(int columns, int rows);
  int columns() const { return columns_; }
  int rows() const { return rows_; }
  // What it shows, for screen_mismatch.
  Terminal view() const;

 private:
  VTerm* vt_;
  VTermScreen* screen_;
  int columns_;
  int rows_;
  console::Charset charset_;
};

}  // namespace render_check

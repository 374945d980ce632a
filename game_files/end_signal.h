// Whether a signal that ends the run has come: set by the console's signal
// handler, read by the file layer's loops that make an interrupted call
// again, so that a run waiting in a file's open, read or write ends when
// asked instead of waiting again. The console and the file layer both use
// it; this header needs neither.
#pragma once

#include <csignal>

namespace game_files {

inline volatile std::sig_atomic_t end_signal_came = 0;

}  // namespace game_files

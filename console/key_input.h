// Key reading inside the console layer.
#pragma once

namespace console::detail {

// The next key as read_key gives it, without calling the key-wait observer.
unsigned char next_key();

// The same, or no_key at the end of the key input when end_ends is false
// (when true, the end ends the program as the break key does).
int next_key(bool end_ends);

}  // namespace console::detail

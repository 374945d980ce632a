// Key reading inside the console layer.
#pragma once

namespace console::detail {

// The next key as read_key gives it, without calling the key-wait observer.
unsigned char next_key();
// True when a key can be taken without waiting.
bool key_waiting();

}  // namespace console::detail

// Key reading inside the console layer.
#pragma once

namespace console::detail {

// The next key as read_key gives it, without calling the key-wait observer.
unsigned char next_key();

}  // namespace console::detail

// The bulletin program from start to end.
#pragma once

namespace bulletin {

// Reads the player file and writes the bulletin, telling the user each
// stage; when the player file cannot be opened, says so and returns.
void run_bulletin();

}  // namespace bulletin

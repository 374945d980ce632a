// setup: edits the game's configuration file CONFIG10.VZ in the current
// folder. Arguments are ignored.
#include "console/console.h"
#include "setup/screens.h"

int main() {
  console::start(0, 1);
  int status = 0;
  try {
    setup::run_setup();
  } catch (const console::ProgramEnd& end) {
    status = end.status;
  }
  return console::finish(status);
}

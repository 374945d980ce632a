// setup: edits the game's configuration file CONFIG10.VZ in the current
// folder. Arguments are ignored.
#include "console/console.h"
#include "setup/screens.h"

int main() { return console::run(setup::run_setup); }

// bulletin: writes the top-ten bulletin VZBG10.TXT from the player file
// USERFILE.VZ in the current folder. Arguments are ignored.
#include "bulletin/run_bulletin.h"
#include "console/console.h"

int main() { return console::run(bulletin::run_bulletin, console::KeyInput::none); }

#include "bulletin/run_bulletin.h"
#include "console/console.h"

int main() {
  console::start(0, 1, console::KeyInput::none);  // bulletin reads no keys
  int status = 0;
  try {
    bulletin::run_bulletin();
  } catch (const console::ProgramEnd& e) {
    status = e.status;
  }
  return console::finish(status);
}

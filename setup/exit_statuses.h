// setup's exit statuses, in the order its usage, its manual page and the
// Windows ZIP's SETUP.TXT list them: the status on Linux, the one on Windows
// ("" where a system has none), and what it means (with the causes that one
// system alone has marked for it). A new status is one row here
// (console/frame/exit_status.h says the form); the READMEs' tables then
// name it too, or a test fails.
#pragma once

#include "console/frame/exit_status.h"

namespace setup {

inline constexpr console::ExitStatus exit_statuses[] = {
    {"0", "0", "saved and done, or no CONFIG10.VZ (nothing at the name, or no regular file)"},
    {"13", "5",
     "access denied: CONFIG10.VZ may not be read, or is reached through a link that may not be followed"
     "<posix:, or may not be used in a folder others may write> (all found at the start), or the save is "
     "refused: the file is no regular file or read-only<posix:, another file than the one loaded, or another "
     "account's that only root could give back> "
     "(the title screen says so at once), and the old file is kept as it was"},
    {"", "32",
     "the file is in use: another program holds CONFIG10.VZ open, so that it cannot be read or replaced "
     "(the old file is kept, once the save has asked whether to try again)"},
    {"25", "",
     "the terminal cannot show the screens (TERM=dumb): setup ends at once, draws nothing, "
     "reads no file and says so on standard error"},
    {"27", "223",
     "the fourteen lines of CONFIG10.VZ do not end within its first MiB: no configuration file (nothing saved)"},
    {"101", "101",
     "the disk took less than was written while saving, a full disk, and the save was not tried again "
     "(the old file is kept whole)"},
    {"106", "106", "a number answer, or a number line of CONFIG10.VZ, is no whole number (nothing saved)"},
    {"255", "255",
     "Ctrl-C, or the end of the key input, which also says why on standard error (nothing saved)"},
    {"other", "other",
     "the system's error number of a failed file or terminal step, as in the report Runtime error NNN "
     "(the old file is kept whole)"},
};

}  // namespace setup

// bulletin's exit statuses, in the order its usage, its manual page and the
// Windows ZIP's BULLETIN.TXT list them: the status on Linux, the one on
// Windows ("" where a system has none), and what it means (with the causes
// that one system alone has marked for it). A new status is one row here
// (console/frame/exit_status.h says the form); the READMEs' tables then
// name it too, or a test fails.
#pragma once

#include "console/frame/exit_status.h"

namespace bulletin {

inline constexpr console::ExitStatus exit_statuses[] = {
    {"0", "0", "bulletin written, or no USERFILE.VZ (nothing at the name, or no regular file)"},
    {"13", "5",
     "access denied: USERFILE.VZ may not be read, VZBG10.TXT may not be replaced (no regular file or read-only"
     "<posix:, or another account's that only root could give back>), "
     "or either is reached through a link that may not be followed<posix: or may not be used in a folder "
     "others may write> "
     "(the old bulletin is kept)"},
    {"", "32",
     "a file is in use: another program (the game, the board showing VZBG10.TXT) holds it open, "
     "so that it cannot be read or replaced (the old bulletin is kept: try again later)"},
    {"100", "100", "USERFILE.VZ is shorter than 200 records (no bulletin written)"},
    {"101", "101", "the disk took less than was written, a full disk (the old bulletin is kept whole)"},
    {"255", "255", "Ctrl-C (the old bulletin is kept)"},
    {"other", "other",
     "the system's error number of a failed step, as in the report Runtime error NNN "
     "(the old bulletin is kept whole)"},
};

}  // namespace bulletin

// Whom a file or folder may be trusted from on Windows: its owner is the
// running user, the Administrators group or SYSTEM, and its access list
// lets no one else change it in a given way. Windows only; used to decide
// which links may be followed.
#pragma once

#include <windows.h>

namespace game_files::win32 {

// Rights on a folder that let their holder put another entry in the place
// of one in it, or give itself such rights.
constexpr ACCESS_MASK folder_changing_rights = FILE_ADD_FILE | FILE_ADD_SUBDIRECTORY | FILE_DELETE_CHILD | WRITE_DAC |
                                               WRITE_OWNER | GENERIC_WRITE | GENERIC_ALL;
// Rights on a link that let their holder rewrite where it leads (setting a
// reparse point takes write-data or write-attributes access), or give itself
// such rights.
constexpr ACCESS_MASK link_changing_rights =
    FILE_WRITE_DATA | FILE_WRITE_ATTRIBUTES | WRITE_DAC | WRITE_OWNER | GENERIC_WRITE | GENERIC_ALL;

enum class Trust {
  trusted,         // a trusted owner, and no one else holds any of the rights
  other_owner,     // owned by someone else, or its security cannot be read
  open_to_others,  // a trusted owner, but its access list gives others one of the rights
};

// How far the object open in h (with READ_CONTROL) may be trusted, as to
// rights.
Trust trust_of(HANDLE h, ACCESS_MASK rights);

// The running user's security identifier, read once; nullptr when it cannot
// be had.
PSID running_user_sid();

}  // namespace game_files::win32

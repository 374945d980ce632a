#include "game_files/trusted_object_win32.h"

#include <aclapi.h>

#include <vector>

namespace game_files::win32 {
namespace {

// The running user's security identifier, read once; empty when it cannot
// be had (then only the Administrators group and SYSTEM are trusted).
const std::vector<unsigned char>& running_user() {
  static const std::vector<unsigned char> user = [] {
    std::vector<unsigned char> out;
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return out;
    DWORD n = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &n);
    out.resize(n);
    if (n == 0 || !GetTokenInformation(token, TokenUser, out.data(), n, &n)) out.clear();
    CloseHandle(token);
    return out;
  }();
  return user;
}

bool trusted(PSID sid) {
  const PSID user = running_user_sid();
  if (user != nullptr && EqualSid(sid, user)) return true;
  return IsWellKnownSid(sid, WinBuiltinAdministratorsSid) || IsWellKnownSid(sid, WinLocalSystemSid);
}

// Whether the access list grants any of rights to someone not trusted. No
// list at all grants everything to everyone. Denying entries are not
// counted against an allowing one: that may refuse a link that is in fact
// safe, never the other way.
bool grants_others(const ACL* dacl, ACCESS_MASK rights) {
  if (dacl == nullptr) return true;
  for (DWORD i = 0; i < dacl->AceCount; ++i) {
    void* entry = nullptr;
    if (!GetAce(const_cast<ACL*>(dacl), i, &entry)) return true;
    const auto* header = static_cast<const ACE_HEADER*>(entry);
    if (header->AceFlags & INHERIT_ONLY_ACE) continue;  // for what is created inside only
    if (header->AceType == ACCESS_DENIED_ACE_TYPE || header->AceType == ACCESS_DENIED_CALLBACK_ACE_TYPE) continue;
    if (header->AceType != ACCESS_ALLOWED_ACE_TYPE && header->AceType != ACCESS_ALLOWED_CALLBACK_ACE_TYPE)
      return true;  // an allowing entry of another form: not read, so not trusted
    // Both allowing forms start with the mask, then the trustee.
    const auto* allowed = static_cast<const ACCESS_ALLOWED_ACE*>(entry);
    if ((allowed->Mask & rights) != 0 && !trusted(const_cast<DWORD*>(&allowed->SidStart))) return true;
  }
  return false;
}

}  // namespace

PSID running_user_sid() {
  const std::vector<unsigned char>& user = running_user();
  return user.empty() ? nullptr : reinterpret_cast<const TOKEN_USER*>(user.data())->User.Sid;
}

Trust trust_of(HANDLE h, ACCESS_MASK rights) {
  PSID owner = nullptr;
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR security = nullptr;
  if (GetSecurityInfo(h, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &owner, nullptr,
                      &dacl, nullptr, &security) != ERROR_SUCCESS)
    return Trust::other_owner;
  const Trust trust = owner == nullptr || !trusted(owner) ? Trust::other_owner
                      : grants_others(dacl, rights)       ? Trust::open_to_others
                                                          : Trust::trusted;
  LocalFree(security);
  return trust;
}

}  // namespace game_files::win32

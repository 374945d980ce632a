/*
 * Carries a file's kept attributes and access list over to the temporary file that is to replace
 * it, and builds security attributes that let in the running user alone. give_kept_access opens
 * the old file by name, hands its attributes over, then its access list, and stops at the first
 * failure, with cause naming the step that failed. A result of 0 is success, any other the
 * system's error number.
 */
#include "game_files/file_access_win32.h"

#include <aclapi.h>

#include "game_files/path_win32.h"
#include "game_files/system_calls_win32.h"
#include "game_files/trusted_object_win32.h"

namespace game_files::win32 {
namespace {

int give_attributes(HANDLE old, HANDLE temp) {
  FILE_BASIC_INFO basic{};
  if (!system_calls.get_file_information(old, FileBasicInfo, &basic, sizeof basic)) return last_error();
  FILE_BASIC_INFO given{};  // times of 0 are left as they are
  // The archive bit also keeps the value from being 0, which Windows would take as "leave the
  // attributes alone".
  given.FileAttributes = (basic.FileAttributes & kept_attributes) | FILE_ATTRIBUTE_ARCHIVE;
  return system_calls.set_file_information(temp, FileBasicInfo, &given, sizeof given) ? 0 : last_error();
}

// A file with no access list at all lets everyone in, and so does its
// replacement: SetSecurityInfo takes no list for that.
int give_access_list(HANDLE old, HANDLE temp, DWORD& replace_flags) {
  DWORD volume_flags = 0;
  if (!system_calls.get_volume_information(old, nullptr, 0, nullptr, nullptr, &volume_flags, nullptr, 0))
    return last_error();
  // A volume such as FAT stores no access lists, so there is none to copy, and the replacement
  // must not fail over that.
  if (!(volume_flags & FILE_PERSISTENT_ACLS)) {
    replace_flags = REPLACEFILE_IGNORE_ACL_ERRORS;
    return 0;
  }
  replace_flags = 0;
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR security = nullptr;
  DWORD err = system_calls.get_security_info(old, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl,
                                             nullptr, &security);
  if (err != ERROR_SUCCESS) return static_cast<int>(err);
  SECURITY_DESCRIPTOR_CONTROL control = 0;
  DWORD revision = 0;
  if (GetSecurityDescriptorControl(security, &control, &revision)) {
    // Whether the list is closed to inheritance from the folder is told apart from its entries, so
    // it is passed on explicitly.
    const SECURITY_INFORMATION what =
        DACL_SECURITY_INFORMATION |
        (control & SE_DACL_PROTECTED ? PROTECTED_DACL_SECURITY_INFORMATION : UNPROTECTED_DACL_SECURITY_INFORMATION);
    err = system_calls.set_security_info(temp, SE_FILE_OBJECT, what, nullptr, nullptr, dacl, nullptr);
  } else {
    err = static_cast<DWORD>(last_error());
  }
  // dacl points into this block, so it is freed only after the list is set.
  LocalFree(security);
  return static_cast<int>(err);
}

}  // namespace

int UserOnlySecurity::make() {
  const PSID user = running_user_sid();
  if (user == nullptr) return ERROR_NO_TOKEN;
  const DWORD size = sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) + GetLengthSid(user);
  // Rounds up to units of 8 bytes: a SID of 28 bytes gives 8 + 12 + 28 = 48, so 7 units or 56
  // bytes.
  acl_.assign(size / 8 + 1, 0);
  auto* acl = reinterpret_cast<ACL*>(acl_.data());
  if (!InitializeAcl(acl, static_cast<DWORD>(acl_.size() * 8), ACL_REVISION) ||
      !AddAccessAllowedAce(acl, ACL_REVISION, FILE_ALL_ACCESS, user) ||
      !InitializeSecurityDescriptor(&descriptor_, SECURITY_DESCRIPTOR_REVISION) ||
      !SetSecurityDescriptorDacl(&descriptor_, TRUE, acl, FALSE) ||
      !SetSecurityDescriptorControl(&descriptor_, SE_DACL_PROTECTED, SE_DACL_PROTECTED))
    return last_error();
  // attributes_ points to descriptor_, and that to acl_, so this object must stay in place while
  // they are used.
  attributes_ = {sizeof attributes_, &descriptor_, FALSE};
  return 0;
}

int give_kept_access(const std::wstring& old, HANDLE temp, DWORD& replace_flags, Cause& cause) {
  cause = Cause::attributes_not_given;
  HANDLE h = system_calls.create_file(old.c_str(), READ_CONTROL | FILE_READ_ATTRIBUTES, share_all, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return last_error();
  int err = give_attributes(h, temp);
  if (err == 0) {
    cause = Cause::access_list_not_given;
    err = give_access_list(h, temp, replace_flags);
  }
  CloseHandle(h);
  if (err == 0) cause = Cause::system;
  return err;
}

}  // namespace game_files::win32

// A file's access list and the running user as text, in the system's own
// notation (SDDL), for the Windows tests of what a replacement keeps.
#pragma once

#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include <string>

namespace game_files {

// The access list of the file at path ("D:P(A;;FA;;;WD)"), "" when it
// cannot be read.
inline std::wstring access_list_text(const std::wstring& path) {
  PSECURITY_DESCRIPTOR security = nullptr;
  PACL dacl = nullptr;
  if (GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl,
                            nullptr, &security) != ERROR_SUCCESS)
    return L"";
  wchar_t* text = nullptr;
  std::wstring out;
  if (ConvertSecurityDescriptorToStringSecurityDescriptorW(security, SDDL_REVISION_1, DACL_SECURITY_INFORMATION,
                                                           &text, nullptr))
    out = text;
  LocalFree(text);
  LocalFree(security);
  return out;
}

// The access list of a security descriptor, as above.
inline std::wstring access_list_text(PSECURITY_DESCRIPTOR security) {
  wchar_t* text = nullptr;
  std::wstring out;
  if (ConvertSecurityDescriptorToStringSecurityDescriptorW(security, SDDL_REVISION_1, DACL_SECURITY_INFORMATION,
                                                           &text, nullptr))
    out = text;
  LocalFree(text);
  return out;
}

// The running user's security identifier ("S-1-5-21-..."), "" when it
// cannot be had.
inline std::wstring running_user_text() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return L"";
  unsigned char buffer[256];
  DWORD n = 0;
  std::wstring out;
  wchar_t* text = nullptr;
  if (GetTokenInformation(token, TokenUser, buffer, sizeof buffer, &n) &&
      ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid, &text))
    out = text;
  LocalFree(text);
  CloseHandle(token);
  return out;
}

// Gives the file at path the access list written as text.
inline bool set_access_list(const std::wstring& path, const wchar_t* text) {
  PSECURITY_DESCRIPTOR security = nullptr;
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(text, SDDL_REVISION_1, &security, nullptr)) return false;
  BOOL present = FALSE, defaulted = FALSE;
  PACL dacl = nullptr;
  GetSecurityDescriptorDacl(security, &present, &dacl, &defaulted);
  const DWORD err = SetNamedSecurityInfoW(const_cast<wchar_t*>(path.c_str()), SE_FILE_OBJECT,
                                          DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr,
                                          nullptr, dacl, nullptr);
  LocalFree(security);
  return err == ERROR_SUCCESS;
}

}  // namespace game_files

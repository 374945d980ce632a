// The one conversion between the programs' UTF-8 and the UTF-16 of the
// Windows wide functions, for the console and the file layer both. A header
// alone, a library of its own, so neither layer reaches into the other.
// Windows only.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace utf16 {

// The UTF-16 form of a UTF-8 text, for a wide function.
inline std::wstring wide(std::string_view utf8) {
  if (utf8.empty()) return {};
  int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
  return out;
}

// The UTF-8 form of a UTF-16 text, such as a name the system gives.
inline std::string narrow(std::wstring_view text) {
  if (text.empty()) return {};
  int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
  return out;
}

}  // namespace utf16

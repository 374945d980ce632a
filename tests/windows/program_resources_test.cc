// The resources linked into both programs: the manifest that keeps Windows
// from asking for administrator rights, and the version.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Widens each char by itself without a code page conversion, which fits ASCII paths.
std::wstring wide(const char* s) { return std::wstring(s, s + std::char_traits<char>::length(s)); }

// The text of resource 1 of type RT_MANIFEST in the program file.
std::string manifest_of(const char* program) {
  // Mapped as data, the program's code is not run and its imports are not loaded.
  HMODULE m = LoadLibraryExW(wide(program).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  // Failures come back as text, which lacks the searched strings and so appears in the failed
  // expectation's message.
  if (m == nullptr) return "cannot load";
  std::string text = "no manifest";
  HRSRC r = FindResourceW(m, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
  if (r != nullptr) {
    HGLOBAL data = LoadResource(m, r);
    // A resource has no terminating null, so its length comes from SizeofResource. The copy must
    // be made before FreeLibrary unmaps the bytes.
    text.assign(static_cast<const char*>(LockResource(data)), SizeofResource(m, r));
  }
  FreeLibrary(m);
  return text;
}

// The fixed file version as "a.b.c.d".
std::string file_version_of(const char* program) {
  std::wstring path = wide(program);
  DWORD ignored = 0;
  DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
  if (size == 0) return "no version";
  std::vector<unsigned char> info(size);
  if (!GetFileVersionInfoW(path.c_str(), 0, size, info.data())) return "no version";
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT len = 0;
  // The root block's pointer leads into info, which must stay alive while fixed is read.
  if (!VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &len) || fixed == nullptr) return "no fixed version";
  // Each DWORD packs two 16-bit parts, high word first: 0x00010002 reads as "1.2".
  return std::to_string(HIWORD(fixed->dwFileVersionMS)) + "." + std::to_string(LOWORD(fixed->dwFileVersionMS)) + "." +
         std::to_string(HIWORD(fixed->dwFileVersionLS)) + "." + std::to_string(LOWORD(fixed->dwFileVersionLS));
}

const char* const programs[] = {SETUP_BINARY, BULLETIN_BINARY};

TEST(ProgramResources, EachProgramRunsAsInvokerAndIsLongPathAware) {
  for (const char* program : programs) {
    SCOPED_TRACE(program);
    std::string manifest = manifest_of(program);
    EXPECT_NE(manifest.find("<requestedExecutionLevel level=\"asInvoker\""), std::string::npos) << manifest;
    // Matching from the closing bracket of the start tag accepts any attributes, such as a
    // namespace, before it.
    EXPECT_NE(manifest.find(">true</longPathAware>"), std::string::npos) << manifest;
  }
}

TEST(ProgramResources, EachProgramCarriesTheProjectVersion) {
  for (const char* program : programs) {
    SCOPED_TRACE(program);
    EXPECT_EQ(file_version_of(program), PROJECT_VERSION_TEXT ".0");
  }
}

}  // namespace

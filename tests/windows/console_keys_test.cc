// The console's key reading (terminal_win32.cc) on a real console input
// buffer: key events are put into it with WriteConsoleInputW, as the console
// puts the keys typed, and read back through read_keys.
//
// A test run has no console of its own (wine gives none without a terminal),
// so the program then runs itself again inside a pseudo console, with the
// same arguments and its own standard output and error, and returns that
// run's status.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cwchar>
#include <thread>
#include <vector>

#include "console/terminals/terminal.h"
#include "tests/support/pc_codes.h"

namespace {

HANDLE open_console_input() {
  return CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                     OPEN_EXISTING, 0, nullptr);
}

bool is_console(HANDLE h) {
  DWORD mode = 0;
  return h != INVALID_HANDLE_VALUE && GetConsoleMode(h, &mode);
}

INPUT_RECORD key_record(bool down, WORD virtual_key, WORD scan, wchar_t ch, DWORD state, WORD repeat = 1) {
  INPUT_RECORD r{};
  r.EventType = KEY_EVENT;
  r.Event.KeyEvent.bKeyDown = down ? TRUE : FALSE;
  r.Event.KeyEvent.wRepeatCount = repeat;
  r.Event.KeyEvent.wVirtualKeyCode = virtual_key;
  r.Event.KeyEvent.wVirtualScanCode = scan;
  r.Event.KeyEvent.uChar.UnicodeChar = ch;
  r.Event.KeyEvent.dwControlKeyState = state;
  return r;
}

// The console's input as the test's standard input, opened by the terminal
// layer; no output, so nothing is drawn.
class ConsoleKeys : public testing::Test {
 protected:
  void SetUp() override {
    saved_input_ = GetStdHandle(STD_INPUT_HANDLE);
    saved_output_ = GetStdHandle(STD_OUTPUT_HANDLE);
    input_ = open_console_input();
    ASSERT_TRUE(is_console(input_)) << "no console input, error " << GetLastError();
    FlushConsoleInputBuffer(input_);
    SetStdHandle(STD_INPUT_HANDLE, input_);
    SetStdHandle(STD_OUTPUT_HANDLE, nullptr);
    console::terminal::open(true);
  }

  void TearDown() override {
    console::terminal::close();
    SetStdHandle(STD_INPUT_HANDLE, saved_input_);
    SetStdHandle(STD_OUTPUT_HANDLE, saved_output_);
    if (input_ != INVALID_HANDLE_VALUE) CloseHandle(input_);
  }

  void put(const std::vector<INPUT_RECORD>& records) {
    DWORD written = 0;
    ASSERT_TRUE(WriteConsoleInputW(input_, records.data(), static_cast<DWORD>(records.size()), &written))
        << "error " << GetLastError();
  }

  // The keys read_keys gives for what is in the input buffer, as read_key
  // gives them; whether keys were still pending after the first one came.
  std::vector<int> read_all(bool* pending_after_first = nullptr) {
    std::vector<int> codes;
    bool first = true;
    while (console::terminal::keys_pending()) {
      console::DecodedKeys keys;
      if (console::terminal::read_keys(keys) != console::terminal::Wait::keys) break;
      test_support::append_pc_codes(codes, keys);
      if (first && keys.count > 0) {
        if (pending_after_first != nullptr) *pending_after_first = console::terminal::keys_pending();
        first = false;
      }
    }
    return codes;
  }

  HANDLE input_ = INVALID_HANDLE_VALUE;

 private:
  HANDLE saved_input_ = nullptr;
  HANDLE saved_output_ = nullptr;
};

// Alt held while a number is typed on the keypad, then let go: the console
// gives the character on the Alt key-up. The keypad's keys are digits with
// Num Lock on, cursor keys without their enhanced flag with it off.
TEST_F(ConsoleKeys, AltAndANumberOnTheKeypadTypeTheCharacter) {
  struct Keypad {
    const char* what;
    WORD keys[3];  // the virtual keys of 1, 3 and 2
    DWORD lock;
  };
  const Keypad keypads[] = {{"Num Lock on", {VK_NUMPAD1, VK_NUMPAD3, VK_NUMPAD2}, NUMLOCK_ON},
                            {"Num Lock off", {VK_END, VK_NEXT, VK_DOWN}, 0}};
  const WORD scans[3] = {0x4F, 0x51, 0x50};
  for (const Keypad& k : keypads) {
    const DWORD alt = LEFT_ALT_PRESSED | k.lock;
    std::vector<INPUT_RECORD> records{key_record(true, VK_MENU, 0x38, 0, alt)};
    for (int i = 0; i < 3; ++i) {
      records.push_back(key_record(true, k.keys[i], scans[i], 0, alt));
      records.push_back(key_record(false, k.keys[i], scans[i], 0, alt));
    }
    records.push_back(key_record(false, VK_MENU, 0x38, L'\u00E4', k.lock));  // 132 in code page 437
    put(records);
    EXPECT_EQ(read_all(), (std::vector<int>{132})) << k.what;
  }
}

// A held key whose repeats the console merged into one event: each repeat
// is a key, and the rest count as keys pending (no screen update between).
TEST_F(ConsoleKeys, AHeldBackspaceGivesEveryRepeat) {
  put({key_record(true, VK_BACK, 0x0E, L'\b', 0, 4), key_record(false, VK_BACK, 0x0E, L'\b', 0)});
  bool pending = false;
  EXPECT_EQ(read_all(&pending), (std::vector<int>{8, 8, 8, 8}));
  EXPECT_TRUE(pending);
}

// Alt with the top row, and an Esc and a key that came together over SSH as
// the console gives them (Alt down, the key with Alt, Alt up).
TEST_F(ConsoleKeys, AltWithTheTopRowAndEscWithAKey) {
  const DWORD alt = LEFT_ALT_PRESSED;
  put({key_record(true, VK_MENU, 0x38, 0, alt), key_record(true, '1', 0x02, L'1', alt),
       key_record(false, '1', 0x02, L'1', alt), key_record(true, VK_OEM_PLUS, 0x0D, L'=', alt),
       key_record(false, VK_OEM_PLUS, 0x0D, L'=', alt), key_record(false, VK_MENU, 0x38, 0, 0),
       key_record(true, VK_MENU, 0x38, 0, alt), key_record(true, 'X', 0x2D, L'x', alt),
       key_record(false, 'X', 0x2D, L'x', alt), key_record(false, VK_MENU, 0x38, 0, 0),
       key_record(true, VK_MENU, 0x38, 0, alt), key_record(true, VK_RETURN, 0x1C, L'\r', alt),
       key_record(false, VK_RETURN, 0x1C, L'\r', alt), key_record(false, VK_MENU, 0x38, 0, 0)});
  EXPECT_EQ(read_all(), (std::vector<int>{0, 120, 0, 131, 0, 45, 27, 13}));
}

// Runs this program again with the same command line inside a pseudo
// console; its output goes to this program's standard output and error.
int run_in_pseudo_console() {
  HANDLE console_in_read = nullptr, console_in_write = nullptr, console_out_read = nullptr,
         console_out_write = nullptr;
  if (!CreatePipe(&console_in_read, &console_in_write, nullptr, 0) ||
      !CreatePipe(&console_out_read, &console_out_write, nullptr, 0)) {
    std::fprintf(stderr, "console_keys_test: no pipes (error %lu)\n", GetLastError());
    return 2;
  }
  HPCON console = nullptr;
  HRESULT made = CreatePseudoConsole(COORD{80, 25}, console_in_read, console_out_write, 0, &console);
  if (FAILED(made)) {
    std::fprintf(stderr, "console_keys_test: no pseudo console (0x%lx)\n", static_cast<unsigned long>(made));
    return 2;
  }
  // What the pseudo console shows is read and dropped, so that it never waits.
  std::thread drain([console_out_read] {
    char buffer[4096];
    DWORD n = 0;
    while (ReadFile(console_out_read, buffer, sizeof buffer, &n, nullptr) && n > 0) {
    }
  });

  SIZE_T size = 0;
  InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
  std::vector<unsigned char> attributes(size);
  auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attributes.data());
  InitializeProcThreadAttributeList(list, 1, 0, &size);
  UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_PSEUDOCONSOLE, console, sizeof console, nullptr, nullptr);

  HANDLE out = nullptr, err = nullptr;
  DuplicateHandle(GetCurrentProcess(), GetStdHandle(STD_OUTPUT_HANDLE), GetCurrentProcess(), &out, 0, TRUE,
                  DUPLICATE_SAME_ACCESS);
  DuplicateHandle(GetCurrentProcess(), GetStdHandle(STD_ERROR_HANDLE), GetCurrentProcess(), &err, 0, TRUE,
                  DUPLICATE_SAME_ACCESS);
  STARTUPINFOEXW startup{};
  startup.StartupInfo.cb = sizeof startup;
  startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  startup.StartupInfo.hStdOutput = out;
  startup.StartupInfo.hStdError = err;
  startup.lpAttributeList = list;
  std::vector<wchar_t> command_line(GetCommandLineW(), GetCommandLineW() + wcslen(GetCommandLineW()) + 1);
  PROCESS_INFORMATION child{};
  DWORD status = 2;
  if (CreateProcessW(nullptr, command_line.data(), nullptr, nullptr, TRUE, EXTENDED_STARTUPINFO_PRESENT, nullptr,
                     nullptr, &startup.StartupInfo, &child)) {
    WaitForSingleObject(child.hProcess, INFINITE);
    GetExitCodeProcess(child.hProcess, &status);
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);
  } else {
    std::fprintf(stderr, "console_keys_test: cannot run itself (error %lu)\n", GetLastError());
  }
  DeleteProcThreadAttributeList(list);
  ClosePseudoConsole(console);  // ends the pseudo console's output, and so the drain
  CloseHandle(console_out_write);
  drain.join();
  CloseHandle(console_out_read);
  CloseHandle(console_in_read);
  CloseHandle(console_in_write);
  CloseHandle(out);
  CloseHandle(err);
  return static_cast<int>(status);
}

}  // namespace

int main(int argc, char** argv) {
  HANDLE input = open_console_input();
  const bool console = is_console(input);
  if (input != INVALID_HANDLE_VALUE) CloseHandle(input);
  if (!console) return run_in_pseudo_console();
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

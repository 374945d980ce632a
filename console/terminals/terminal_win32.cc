// The terminal on Windows: the console through the wide console functions,
// or plain bytes when the standard handles are no console.
//
// Output goes to a screen buffer of the program's own, drawn cell by cell
// with WriteConsoleOutputW (only the cells that changed), so the sysop's
// buffer is given back as it was. Cells rather than virtual-terminal
// sequences: every Windows console draws them, wine's too (which shows such
// sequences as text), and the PC's colour numbers are the console's
// attribute bits.
// Keys come from ReadConsoleInputW with processed input off, so Ctrl-C is a
// key; the console's other requests (Ctrl-Break, closing the window, logoff,
// shutdown) come to a handler on a thread of its own.
#include <windows.h>

#include <string>
#include <vector>

#include "console/drawing/cell_diff.h"
#include "console/terminals/terminal.h"
#include "console/keys/windows_keys.h"
#include "game_files/error_numbers.h"
#include "game_files/utf16_win32.h"

namespace console::terminal {

namespace {

// Everything the terminal keeps between calls, in one record.
struct TerminalState {
  HANDLE input = nullptr;  // the standard handles, nullptr when there are none
  HANDLE output = nullptr;
  bool input_console = false;
  bool output_console = false;  // the output is a console (drawn on or not)
  HANDLE own_buffer = nullptr;  // the screen buffer drawn on, active while open
  bool drawing = false;
  CellView drawn;  // what the own buffer's window shows

  DWORD saved_input_mode = 0;
  bool input_mode_saved = false;
  CONSOLE_CURSOR_INFO saved_cursor{};
  bool cursor_saved = false;

  HANDLE wake_event = nullptr;      // set by the console handler: a request came
  HANDLE restored_event = nullptr;  // set once the console is given back
  HANDLE main_thread = nullptr;     // whose waiting read the handler cancels

  // Requests from the console handler, taken by take_end_request.
  volatile LONG break_requested = 0;
  volatile LONG closing = 0;  // the window is closed, or the user logs off or the system shuts down
  bool redraw_requested = false;
  bool last_was_cr = false;  // plain output: the last byte written was CR

  HeldKeys held;  // the keys of the last key event, given again for each repeat of a held key

  unsigned char in_buffer[4096]{};  // input that is no console
  DWORD in_pos = 0;
  DWORD in_len = 0;
};

TerminalState state;

bool valid(HANDLE h) { return h != nullptr && h != INVALID_HANDLE_VALUE; }

int last_error() {
  DWORD err = GetLastError();
  return err == 0 ? ERROR_GEN_FAILURE : static_cast<int>(err);
}

// Gives the console back: the input mode and the sysop's screen buffer with
// its cursor. Allocates nothing, so the crash filter can call it too.
void restore_console() {
  if (state.input_mode_saved) SetConsoleMode(state.input, state.saved_input_mode);
  state.input_mode_saved = false;
  if (state.drawing) {
    SetConsoleActiveScreenBuffer(state.output);
    if (state.cursor_saved) SetConsoleCursorInfo(state.output, &state.saved_cursor);
    state.drawing = false;
  }
}

// Windows ends the process when the handler returns from a close, logoff or
// shutdown event, so it waits until the main thread has given the console
// back and then ends the process as the break key does.
BOOL WINAPI on_console_event(DWORD type) {
  switch (type) {
    case CTRL_C_EVENT:  // only while processed input is on (no keys read)
    case CTRL_BREAK_EVENT:
      InterlockedExchange(&state.break_requested, 1);
      SetEvent(state.wake_event);
      if (valid(state.main_thread)) CancelSynchronousIo(state.main_thread);
      return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      InterlockedExchange(&state.closing, 1);
      InterlockedExchange(&state.break_requested, 1);
      SetEvent(state.wake_event);
      if (valid(state.main_thread)) CancelSynchronousIo(state.main_thread);
      WaitForSingleObject(state.restored_event, INFINITE);
      ExitProcess(game_files::error::break_key);
    default:
      return FALSE;
  }
}

// A crash gives the console back before the process dies: console modes
// outlive the process.
LONG WINAPI on_crash(EXCEPTION_POINTERS*) {
  restore_console();
  return EXCEPTION_CONTINUE_SEARCH;
}

// Draws on a screen buffer of its own, as large as the visible window;
// without one the output is written as plain lines.
void start_drawing() {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(state.output, &info)) return;
  state.cursor_saved = GetConsoleCursorInfo(state.output, &state.saved_cursor) != 0;
  state.own_buffer = CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                         CONSOLE_TEXTMODE_BUFFER, nullptr);
  if (!valid(state.own_buffer)) {
    state.own_buffer = nullptr;
    return;
  }
  // Text is never written to it, so no virtual-terminal processing.
  SetConsoleMode(state.own_buffer, ENABLE_PROCESSED_OUTPUT | ENABLE_WRAP_AT_EOL_OUTPUT);
  COORD window{static_cast<SHORT>(info.srWindow.Right - info.srWindow.Left + 1),
               static_cast<SHORT>(info.srWindow.Bottom - info.srWindow.Top + 1)};
  SetConsoleScreenBufferSize(state.own_buffer, window);  // no scrolling region beyond the window
  state.drawing = SetConsoleActiveScreenBuffer(state.own_buffer) != 0;
  state.drawn = CellView{};
}

// Blanks the whole buffer, beyond the window too, in the normal colour.
void clear_own_buffer(const CONSOLE_SCREEN_BUFFER_INFO& info) {
  DWORD count = static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwSize.Y);
  DWORD done = 0;
  FillConsoleOutputCharacterW(state.own_buffer, L' ', count, COORD{0, 0}, &done);
  FillConsoleOutputAttribute(state.own_buffer, normal_colour, count, COORD{0, 0}, &done);
}

// The text the program left on its screen (up to the cursor's row), carried
// over to the sysop's buffer as plain lines, as the last screen stays on a
// terminal.
void carry_last_screen_over() {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(state.own_buffer, &info)) return;
  std::wstring text;
  SHORT width = info.dwSize.X;
  SHORT last_row = info.dwCursorPosition.X > 0 ? info.dwCursorPosition.Y : static_cast<SHORT>(info.dwCursorPosition.Y - 1);
  std::wstring row(static_cast<std::size_t>(width), L' ');
  for (SHORT y = 0; y <= last_row; ++y) {
    DWORD got = 0;
    if (!ReadConsoleOutputCharacterW(state.own_buffer, row.data(), static_cast<DWORD>(width), COORD{0, y}, &got)) return;
    std::wstring_view line(row.data(), got);
    std::size_t end = line.find_last_not_of(L' ');
    text.append(line.substr(0, end == std::wstring_view::npos ? 0 : end + 1));
    text += L"\r\n";
  }
  DWORD written = 0;
  if (!text.empty()) WriteConsoleW(state.output, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

int write_console(HANDLE h, std::string_view bytes) {
  std::wstring text = utf16::wide(bytes);
  const wchar_t* p = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    DWORD n = 0;
    if (!WriteConsoleW(h, p, static_cast<DWORD>(left), &n, nullptr)) return last_error();
    p += n;
    left -= n;
  }
  return 0;
}

int write_bytes(HANDLE h, std::string_view bytes) {
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    DWORD n = 0;
    if (!WriteFile(h, p, static_cast<DWORD>(left), &n, nullptr)) {
      int err = last_error();
      return err == ERROR_DISK_FULL || err == ERROR_HANDLE_DISK_FULL ? game_files::error::short_write : err;
    }
    if (n == 0) return game_files::error::short_write;
    p += n;
    left -= n;
  }
  return 0;
}

// Plain output has CR LF line ends, as text files on Windows do.
std::string with_crlf(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 16);
  for (char ch : bytes) {
    if (ch == '\n' && !state.last_was_cr) out += '\r';
    out += ch;
    state.last_was_cr = ch == '\r';
  }
  return out;
}

Wait read_console_keys(DecodedKeys& keys) {
  if (take_repeat(state.held, keys)) return Wait::keys;
  HANDLE waits[2] = {state.wake_event, state.input};
  DWORD which = WaitForMultipleObjects(2, waits, FALSE, INFINITE);
  if (which == WAIT_OBJECT_0) return Wait::interrupted;
  if (which != WAIT_OBJECT_0 + 1) return Wait::end_of_input;
  INPUT_RECORD record;
  DWORD n = 0;
  if (!ReadConsoleInputW(state.input, &record, 1, &n)) return Wait::end_of_input;
  if (n == 0) return Wait::keys;
  if (record.EventType == WINDOW_BUFFER_SIZE_EVENT) {
    state.redraw_requested = true;
    return Wait::interrupted;
  }
  if (record.EventType != KEY_EVENT) return Wait::keys;  // mouse, focus, menu events
  const KEY_EVENT_RECORD& k = record.Event.KeyEvent;
  state.held = held_keys_of(WindowsKeyEvent{k.bKeyDown != 0, k.wVirtualKeyCode, k.wVirtualScanCode,
                                      static_cast<char16_t>(k.uChar.UnicodeChar),
                                      static_cast<std::uint32_t>(k.dwControlKeyState), k.wRepeatCount});
  take_repeat(state.held, keys);
  return Wait::keys;
}

// Input that is no console: its bytes are the keys, and its end is the end
// of input. The console handler cancels a waiting read.
Wait read_plain_keys(DecodedKeys& keys) {
  if (state.in_pos >= state.in_len) {
    if (state.break_requested) return Wait::interrupted;
    DWORD n = 0;
    if (!ReadFile(state.input, state.in_buffer, sizeof state.in_buffer, &n, nullptr))
      return GetLastError() == ERROR_OPERATION_ABORTED ? Wait::interrupted : Wait::end_of_input;
    if (n == 0) return Wait::end_of_input;
    state.in_pos = 0;
    state.in_len = n;
  }
  keys = DecodedKeys{{Key{state.in_buffer[state.in_pos++], false}}, 1};
  return Wait::keys;
}

}  // namespace

// Windows's programs take /? for their usage, and their users also type
// -?, /h and /help, in any case.
bool on_windows() { return true; }

// A missing standard handle is never taken by a file opened later: Windows
// sets the standard handles only on request (SetStdHandle), and the console
// code here checks each handle it uses.
void fill_closed_standard_streams() {}

void open(bool raw_keys) {
  state.input = GetStdHandle(STD_INPUT_HANDLE);
  state.output = GetStdHandle(STD_OUTPUT_HANDLE);
  if (!valid(state.input)) state.input = nullptr;
  if (!valid(state.output)) state.output = nullptr;
  DWORD mode = 0;
  state.input_console = state.input != nullptr && GetConsoleMode(state.input, &mode);
  state.output_console = state.output != nullptr && GetConsoleMode(state.output, &mode);
  state.in_pos = state.in_len = 0;
  state.held = HeldKeys{};
  state.break_requested = 0;
  state.closing = 0;
  state.redraw_requested = false;
  state.last_was_cr = false;
  if (state.wake_event == nullptr) state.wake_event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  if (state.restored_event == nullptr) state.restored_event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ResetEvent(state.wake_event);
  ResetEvent(state.restored_event);
  if (state.main_thread == nullptr)
    DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &state.main_thread, 0, FALSE,
                    DUPLICATE_SAME_ACCESS);
  SetConsoleCtrlHandler(on_console_event, TRUE);
  SetUnhandledExceptionFilter(on_crash);
  if (state.output_console) start_drawing();
  if (raw_keys && state.input_console && GetConsoleMode(state.input, &state.saved_input_mode)) {
    state.input_mode_saved = true;
    // Window events for resizes; no processed input (Ctrl-C is a key), no
    // line input, no echo, no mouse, no quick edit.
    SetConsoleMode(state.input, ENABLE_WINDOW_INPUT | ENABLE_EXTENDED_FLAGS);
  }
}

void close() {
  bool was_drawing = state.drawing;
  restore_console();
  if (was_drawing) carry_last_screen_over();
  if (state.own_buffer != nullptr) CloseHandle(state.own_buffer);
  state.own_buffer = nullptr;
  if (state.restored_event != nullptr) SetEvent(state.restored_event);
}

bool output_is_terminal() { return state.drawing; }
// Text reaches the console as UTF-16 and other outputs as UTF-8.
// The Windows console is drawn in UTF-16 cells (draw_screen) and takes keys
// as UTF-16; what goes to a file or a pipe instead is UTF-8.
Charset charset() { return Charset::utf8; }
// The console's cells carry their colours with them (draw_screen), on the
// black background of the PC's attributes; the sequences are not used.
bool colours() { return true; }
bool erases_in_background() { return true; }
// The console always shows the screen; TERM is not looked at.
std::string screenless_terminal() { return {}; }

bool keys_pending() {
  if (state.in_pos < state.in_len || state.held.times > 0) return true;
  if (state.input == nullptr) return false;
  if (state.input_console) {
    DWORD events = 0;
    return GetNumberOfConsoleInputEvents(state.input, &events) && events > 0;
  }
  DWORD available = 0;
  return GetFileType(state.input) == FILE_TYPE_PIPE && PeekNamedPipe(state.input, nullptr, 0, nullptr, &available, nullptr) &&
         available > 0;
}

Wait read_keys(DecodedKeys& keys) {
  keys = DecodedKeys{};
  if (state.input == nullptr) return Wait::end_of_input;
  return state.input_console ? read_console_keys(keys) : read_plain_keys(keys);
}

bool draw_screen(const Screen& s, bool whole, int& error) {
  error = 0;
  if (!state.drawing) return false;
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(state.own_buffer, &info)) {
    error = last_error();
    return true;
  }
  const SMALL_RECT& window = info.srWindow;
  if (whole) {
    state.drawn.valid = false;
    state.drawn.columns = window.Right - window.Left + 1;
    state.drawn.rows = window.Bottom - window.Top + 1;
    clear_own_buffer(info);
  }
  CellFrame frame = diff_cells(state.drawn, s);
  std::vector<CHAR_INFO> row;
  for (const CellSpan& span : frame.spans) {
    row.clear();
    for (const ConsoleCell& c : span.cells) {
      CHAR_INFO ci{};
      ci.Char.UnicodeChar = static_cast<WCHAR>(c.glyph);
      ci.Attributes = c.attributes;
      row.push_back(ci);
    }
    auto left = static_cast<SHORT>(window.Left + span.first);
    auto top = static_cast<SHORT>(window.Top + span.row);
    SMALL_RECT region{left, top, static_cast<SHORT>(window.Left + span.last), top};
    if (!WriteConsoleOutputW(state.own_buffer, row.data(), COORD{static_cast<SHORT>(row.size()), 1}, COORD{0, 0},
                             &region)) {
      error = last_error();
      state.drawn.valid = false;  // drawn anew next time
      return true;
    }
  }
  COORD cursor{static_cast<SHORT>(window.Left + frame.cursor_x), static_cast<SHORT>(window.Top + frame.cursor_y)};
  if (!SetConsoleCursorPosition(state.own_buffer, cursor)) error = last_error();
  return true;
}

int write_all(std::string_view bytes) {
  if (bytes.empty()) return 0;
  if (state.drawing) return write_console(state.own_buffer, bytes);
  if (state.output == nullptr) return 0;  // no output at all (a scheduled run): as if to NUL
  std::string text = with_crlf(bytes);
  return state.output_console ? write_console(state.output, text) : write_bytes(state.output, text);
}

void write_error_line(std::string_view line) {
  HANDLE error_output = GetStdHandle(STD_ERROR_HANDLE);
  if (!valid(error_output)) return;
  std::string text = std::string(line) + "\r\n";
  DWORD mode = 0;
  // A console takes the text as UTF-16; a file or pipe gets it as UTF-8.
  if (GetConsoleMode(error_output, &mode)) write_console(error_output, text);
  else write_bytes(error_output, text);
}

std::string error_text(int e) {
  wchar_t* message = nullptr;
  DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                           nullptr, static_cast<DWORD>(e), 0, reinterpret_cast<wchar_t*>(&message), 0, nullptr);
  std::wstring text = n > 0 && message != nullptr ? std::wstring(message, n) : std::wstring();
  if (message != nullptr) LocalFree(message);
  // One line: the system's line ends and the closing full stop go.
  for (wchar_t& c : text)
    if (c == L'\r' || c == L'\n') c = L' ';
  while (!text.empty() && (text.back() == L' ' || text.back() == L'.')) text.pop_back();
  if (text.empty()) return "error " + std::to_string(e);
  return utf16::narrow(text);
}

void size(int& columns, int& rows) {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (state.drawing && GetConsoleScreenBufferInfo(state.own_buffer, &info)) {
    columns = info.srWindow.Right - info.srWindow.Left + 1;
    rows = info.srWindow.Bottom - info.srWindow.Top + 1;
  } else {
    columns = screen_columns;
    rows = screen_rows;
  }
}

bool take_redraw_request() {
  if (!state.redraw_requested) return false;
  state.redraw_requested = false;
  return true;
}

EndRequest take_end_request() {
  return InterlockedExchange(&state.break_requested, 0) != 0 ? EndRequest::break_key : EndRequest::none;
}

// Every request from outside ends the run as the break key does.
int stop_status() { return game_files::error::break_key; }

void end_as_requested() {}

}  // namespace console::terminal

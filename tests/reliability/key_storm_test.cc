// A storm of random keys into setup in a pseudo-terminal, several fixed
// seeds: no crash and no hang, every run ends in one of the documented ways,
// and when a run leaves through "0" at the main menu, the saved file holds
// what the settings menus last showed.
//
// Before every key that may leave a menu ("0", and Alt-B and an overlong
// "0" in UTF-8, whose codes also give "0") the storm waits until setup
// waits for a key, and notes what a settings menu on the screen shows. A
// menu is always left through such a key, so the last note of each menu
// holds its final values.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <optional>
#include <thread>
#include <random>

#include "console/text/cp437.h"
#include "reliability_support.h"
#include "setup/config_file.h"
#include "terminal_support.h"

namespace reliability {
namespace {

using pty_test::Millis;
using pty_test::Session;

struct StormKey {
  std::string bytes;
  bool may_leave_a_menu = false;
};

enum class StormKind { bytes, keys };
void PrintTo(StormKind k, std::ostream* os) { *os << (k == StormKind::bytes ? "bytes" : "keys"); }

// A deterministic generator: std::mt19937 is the same everywhere; only its
// raw output is used.
struct Random {
  explicit Random(std::uint32_t seed) : engine(seed) {}
  std::uint32_t below(std::uint32_t n) { return static_cast<std::uint32_t>(engine() % n); }
  std::mt19937 engine;
};

// Uniform random bytes, control bytes, Ctrl-C and all.
std::vector<StormKey> byte_storm(std::uint32_t seed, std::size_t total) {
  Random r(seed);
  std::vector<StormKey> keys;
  std::string last;
  for (std::size_t n = 0; n < total; ++n) {
    const char b = static_cast<char>(r.below(256));
    last = (last + b).substr(last.size() >= 3 ? 1 : 0);
    const bool alt_b = last.size() >= 2 && last[last.size() - 2] == '\x1b' && (b == 'b' || b == 'B');
    const bool overlong_zero = b == '\xb0' && (last.ends_with("\xe0\x80\xb0") || (last.size() == 3 && last == "\x80\x80\xb0"));
    keys.push_back({std::string(1, b), b == '0' || alt_b || overlong_zero});
  }
  return keys;
}

// Keys a sysop might press, weighted towards the menus' choices so that the
// storm gets into every menu and prompt; no Ctrl-C, so runs end through "0",
// a bad number or the end of the storm.
std::vector<StormKey> key_storm(std::uint32_t seed, std::size_t total) {
  Random r(seed);
  static const char* const sequences[] = {"\x1b[A", "\x1b[B", "\x1b[C", "\x1b[D", "\x1bOP", "\x1b[15~", "\x1b[1;5C",
                                          "\x1b[[A", "\x1bx", "\x1b[99~", "\x1b[2~", "\x1b[3~", "\x1bO", "\x1b["};
  static const char* const numbers[] = {"45\r", "-5\r", "$2D\r", "+7\r", "  12 min\r", "99999\r", "$FFFF\r", "\r\r3\r"};
  std::vector<StormKey> keys;
  std::size_t bytes = 0;
  while (bytes < total) {
    StormKey k;
    const std::uint32_t pick = r.below(100);
    if (pick < 18) {
      k.bytes = std::string(1, static_cast<char>('1' + r.below(4)));
    } else if (pick < 22) {
      k.bytes = std::string(1, static_cast<char>('5' + r.below(5)));
    } else if (pick < 25) {
      k.bytes = "0";
      k.may_leave_a_menu = true;
    } else if (pick < 35) {
      k.bytes = "\r";
    } else if (pick < 58) {
      char c = static_cast<char>(' ' + r.below(95));
      k.bytes = std::string(1, c == '0' ? 'o' : c);
    } else if (pick < 62) {
      k.bytes = r.below(4) == 0 ? "\x08" : "\x7f";
    } else if (pick < 64) {
      k.bytes = "\x1b";
    } else if (pick < 70) {
      k.bytes = sequences[r.below(std::size(sequences))];
    } else if (pick < 71) {
      k.bytes = r.below(2) == 0 ? "\x1b" "b" : "\x1b" "B";  // Alt-B: its code is "0"
      k.may_leave_a_menu = true;
    } else if (pick < 76) {
      k.bytes = pty_test::utf8(console::cp437_glyph(static_cast<unsigned char>(128 + r.below(128))));
    } else if (pick < 81) {
      unsigned char c = static_cast<unsigned char>(1 + r.below(31));
      if (c == 3) c = 4;
      k.bytes = std::string(1, static_cast<char>(c));
    } else if (pick < 87) {
      k.bytes = numbers[r.below(std::size(numbers))];
    } else if (pick < 88) {
      for (int i = 0; i < 200; ++i) k.bytes += static_cast<char>('a' + r.below(26));  // a long paste
    } else {
      k.bytes = std::string(1, static_cast<char>('A' + r.below(26)));
    }
    bytes += k.bytes.size();
    // An Esc at the end of one key and a "b" starting the next make Alt-B.
    if (!keys.empty() && keys.back().bytes.back() == '\x1b' && (k.bytes[0] == 'b' || k.bytes[0] == 'B'))
      k.may_leave_a_menu = true;
    keys.push_back(std::move(k));
  }
  return keys;
}

// What a saved file may hold after keys typed at the prompts: every field
// within its size, no control character in a typed line.
std::string field_problems(const Config& c) {
  std::string problems;
  for (std::size_t i = 0; i < std::size(setup::config_fields); ++i) {
    const setup::ConfigField& f = setup::config_fields[i];
    if (!f.text) continue;
    const std::string& t = c.*f.text;
    if (t.size() > f.max) problems += " field " + std::to_string(i + 1) + " too long;";
    const bool one_key = f.text == &Config::new_users_validated || f.text == &Config::quick_login;
    if (!one_key)
      for (unsigned char ch : t)
        if (ch < 32 || ch == 127) problems += " field " + std::to_string(i + 1) + " holds control byte " + std::to_string(ch) + ";";
  }
  return problems;
}

// The bytes the process has read so far (rchar in /proc/PID/io), or
// nullopt where /proc does not tell.
std::optional<unsigned long long> bytes_read(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/io");
  for (std::string key; in >> key;) {
    unsigned long long value = 0;
    if (!(in >> value)) break;
    if (key == "rchar:") return value;
  }
  return std::nullopt;
}

// Waits until setup has read every byte sent to it. A key written to the
// terminal reaches the program a moment later, and until then setup may
// look idle with the screen before that key.
void wait_all_read(Session& s, std::optional<unsigned long long> read_at_start, std::size_t sent) {
  if (!read_at_start) return;
  const auto deadline = std::chrono::steady_clock::now() + Millis(10000);
  while (s.running() && std::chrono::steady_clock::now() < deadline) {
    const std::optional<unsigned long long> now = bytes_read(s.pid());
    if (!now || *now >= *read_at_start + sent) return;
    s.pump();
    std::this_thread::sleep_for(Millis(1));
  }
}

struct StormFigures {
  int runs = 0, saved = 0, broken_off = 0, number_errors = 0, ended_by_storm_end = 0, unexpected = 0;
  int menus_noted = 0;  // settings menus seen at their prompt before a key that may leave them
  std::size_t bytes_sent = 0;
};

// One run of setup on the folder's file, fed from keys[next] on. Returns
// when setup has ended; next then points after the keys sent.
void storm_run(const Folder& folder, const std::vector<StormKey>& keys, std::size_t& next, StormFigures& f) {
  const std::string before = read_file(folder.file("CONFIG10.VZ")).value();
  const std::optional<Config> loaded = parse_saved_config(before);
  ASSERT_TRUE(loaded.has_value()) << "the storm starts from files in the saved form: " << escaped(before);
  // The keys go on for a moment after setup has ended: the terminal is set
  // not to act on them then (see quiet_terminal.cc).
  pty_test::Options options = setup_options(folder);
  options.args = {options.program};
  options.program = QUIET_TERMINAL;
  Session s(options);
  ASSERT_TRUE(s.wait_for_text("Configuration Set-Up for Version 1.0") && wait_idle(s)) << s.screen_dump();
  // The mode quiet_terminal leaves for setup to find.
  termios found_mode = s.original_termios();
  found_mode.c_lflag &= ~static_cast<tcflag_t>(ISIG | ECHO);
  found_mode.c_iflag &= ~static_cast<tcflag_t>(IXON);
  ++f.runs;
  // From here on setup reads only its keys.
  const std::optional<unsigned long long> read_at_start = bytes_read(s.pid());
  std::size_t sent_this_run = 0;
  // The menus' values as last shown; nullopt until the menu was seen.
  std::array<std::optional<std::vector<std::u32string>>, 4> shown;
  bool storm_over = false;
  while (s.running()) {
    if (next == keys.size()) {
      // The storm is spent: setup, still waiting for keys, takes the break key.
      bool idle = wait_idle(s);
      if (!s.running()) break;
      ASSERT_TRUE(idle) << "setup hangs at the end of the storm\n" << s.screen_dump();
      storm_over = true;
      ++f.ended_by_storm_end;
      ASSERT_TRUE(s.send("\x03")) << "setup takes no more keys at the end of the storm";
      break;
    }
    const StormKey& k = keys[next];
    if (k.may_leave_a_menu) {
      wait_all_read(s, read_at_start, sent_this_run);
      bool idle = wait_idle(s);
      if (!s.running()) break;
      ASSERT_TRUE(idle) << "setup hangs: it does not come back to wait for a key\n" << s.screen_dump();
      int menu = -1;
      if (auto values = menu_values(s, &menu)) {
        shown[static_cast<std::size_t>(menu)] = std::move(values);
        ++f.menus_noted;
      }
    }
    ++next;
    const bool sent = s.send(k.bytes);
    if (!sent) {
      s.pump();
      if (!s.running()) break;
      ASSERT_TRUE(sent) << "setup takes no keys\n" << s.screen_dump();
    }
    f.bytes_sent += k.bytes.size();
    sent_this_run += k.bytes.size();
    if (next % 32 == 0) s.pump();
  }
  std::optional<pty_test::ExitStatus> end = s.wait_exit(Millis(10000));
  ASSERT_TRUE(end.has_value()) << "setup hangs after the storm's keys\n" << s.screen_dump();
  std::optional<termios> mode = s.current_termios();
  EXPECT_TRUE(mode && pty_test::same_mode(*mode, found_mode)) << "the terminal is not given back as it was found";
  const std::string after = read_file(folder.file("CONFIG10.VZ")).value_or("(gone)");
  const std::string stray = unexpected_entries(folder.path, {"CONFIG10.VZ"});
  EXPECT_EQ(stray, "");
  std::string dump = s.screen_dump();
  if (end->signalled || (storm_over && end->code != 255)) {
    ++f.unexpected;
    ADD_FAILURE() << "storm run ended by " << (end->signalled ? "signal " : "status ")
                  << (end->signalled ? end->signal : end->code) << "\n" << dump;
    return;
  }
  switch (end->code) {
    case 0: {
      ++f.saved;
      EXPECT_TRUE(s.wait_for_text("Configuration Set-Up Complete", Millis(0))) << dump;
      std::optional<Config> saved = parse_saved_config(after);
      ASSERT_TRUE(saved.has_value()) << "not fourteen CR LF lines: " << escaped(after);
      EXPECT_EQ(field_problems(*saved), "") << escaped(after);
      // Only the menus whose screen was noted can be compared: under load a
      // menu may be entered and left again before its screen is seen whole.
      for (std::size_t m = 0; m < settings_menus.size(); ++m) {
        if (!shown[m]) continue;
        for (std::size_t i = 0; i < settings_menus[m].items.size(); ++i) {
          const MenuItemView& item = settings_menus[m].items[i];
          EXPECT_EQ(utf8_of(shown_value(*saved, item)), utf8_of((*shown[m])[i]))
              << "saved " << item.label << "differs from what the menu showed last";
        }
      }
      break;
    }
    case 255:
      ++f.broken_off;
      EXPECT_EQ(after, before) << "a run broken off changed the file";
      break;
    case 106:
      ++f.number_errors;
      EXPECT_EQ(after, before) << "a run ended by error 106 changed the file";
      EXPECT_TRUE(s.wait_for_text("Runtime error 106 at 0000:0000.", Millis(0))) << dump;
      break;
    default:
      ++f.unexpected;
      ADD_FAILURE() << "storm run ended with status " << end->code << "\n" << dump;
  }
}

class KeyStorm : public ::testing::TestWithParam<std::tuple<StormKind, std::uint32_t>> {};

TEST_P(KeyStorm, NoCrashNoHangAndSavesWhatTheMenusShowed) {
  const StormKind kind = std::get<0>(GetParam());
  const std::uint32_t seed = std::get<1>(GetParam());
  const std::vector<StormKey> keys = kind == StormKind::bytes ? byte_storm(seed, 20000) : key_storm(seed, 20000);
  Folder folder;
  write_file(folder.file("CONFIG10.VZ"), config_file_of(sample_record()));
  StormFigures f;
  std::size_t next = 0;
  while (next < keys.size() && !HasFatalFailure()) storm_run(folder, keys, next, f);
  std::printf("storm %s seed %u: %zu bytes in %d runs: %d saved, %d broken off, %d number errors, %d at the storm's end, "
              "%d unexpected; %d menu screens noted\n",
              kind == StormKind::bytes ? "of bytes" : "of keys", seed, f.bytes_sent, f.runs, f.saved, f.broken_off,
              f.number_errors, f.ended_by_storm_end, f.unexpected, f.menus_noted);
  EXPECT_GE(f.bytes_sent, 20000u);
  // A storm of keys gets into the menus, or the comparison proves nothing.
  if (kind == StormKind::keys) {
    EXPECT_GT(f.menus_noted, 0);
  }
  figure("storms", 1);
  figure("storm_bytes", static_cast<long long>(f.bytes_sent));
  figure("storm_runs", f.runs);
  figure("storm_runs_saved", f.saved);
  figure("storm_runs_broken_off", f.broken_off);
  figure("storm_runs_number_error", f.number_errors);
  figure("storm_runs_at_storm_end", f.ended_by_storm_end);
  figure("storm_runs_unexpected", f.unexpected);
  figure("storms_with_failed_checks", HasFailure());
}

INSTANTIATE_TEST_SUITE_P(Seeds, KeyStorm,
                         ::testing::Combine(::testing::Values(StormKind::bytes, StormKind::keys),
                                            ::testing::Values(1u, 2u, 3u, 20240601u)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param) == StormKind::bytes ? "Bytes" : "Keys") + "Seed" +
                                  std::to_string(std::get<1>(info.param));
                         });

}  // namespace
}  // namespace reliability

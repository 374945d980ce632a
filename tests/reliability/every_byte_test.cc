// Settings holding every byte value: the menus show each as its glyph and
// never send a raw control byte to the terminal, and the save writes the
// bytes back unchanged. Typed glyphs reach the file as the PC's bytes.
#include <gtest/gtest.h>

#include "console/text/cp437.h"
#include "setup/config_file.h"
#include "reliability_support.h"
#include "terminal_support.h"

namespace reliability {
namespace {

using pty_test::Millis;
using pty_test::Session;

// Every byte but CR, LF and Ctrl-Z (which would end a line or the data),
// spread over the fields a menu shows as text; the passwords get control
// bytes and escape sequences of their own.
Config every_byte_config() {
  std::string bytes;
  for (int b = 0; b < 256; ++b)
    if (b != 13 && b != 10 && b != 26) bytes += static_cast<char>(b);
  Config c = sample_record();
  std::string Config::* const order[] = {&Config::hours_between_calls, &Config::new_users_validated,
                                        &Config::quick_login,         &Config::files_path,
                                        &Config::messages_path,       &Config::com_port,
                                        &Config::max_baud_rate,       &Config::sysop_handle,
                                        &Config::complex_name};
  std::size_t at = 0;
  for (std::string Config::* field : order) {
    c.*field = bytes.substr(at, setup::config_field(field).max);
    at += (c.*field).size();
  }
  c.staff_room_password = std::string("pass\x01\x7f\xff\x9b", 8) + "2J";
  c.access_password = std::string("\x00\x1b[2J", 5);
  c.sysop_password = "\x1b]0;x\x07";
  c.minutes_per_call = -32768;
  c.min_post_call_ratio = 32767;
  return c;
}

// What is left of the terminal output after every well-formed control
// sequence ESC [ parameters intermediates final, and the line end given at
// the end, are taken out.
std::string without_sequences(const std::string& out) {
  std::string rest;
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (out[i] == '\x1b' && i + 1 < out.size() && out[i + 1] == '[') {
      std::size_t j = i + 2;
      while (j < out.size() && out[j] >= 0x30 && out[j] <= 0x3f) ++j;
      while (j < out.size() && out[j] >= 0x20 && out[j] <= 0x2f) ++j;
      if (j < out.size() && out[j] >= 0x40 && out[j] <= 0x7e) {
        i = j;
        continue;
      }
    }
    if (out.compare(i, 2, "\r\n") == 0) {
      ++i;
      continue;
    }
    rest += out[i];
  }
  return rest;
}

// Control bytes, raw 8-bit bytes and broken UTF-8 in the rest of the output.
std::string control_bytes_in(const std::string& rest, bool utf8) {
  std::string found;
  for (std::size_t i = 0; i < rest.size(); ++i) {
    const auto b = static_cast<unsigned char>(rest[i]);
    if (b < 0x20 || b == 0x7f) {
      found += " control byte " + std::to_string(b) + " at " + std::to_string(i) + ";";
      continue;
    }
    if (b < 0x80) continue;
    if (!utf8) {
      found += " 8-bit byte " + std::to_string(b) + " in a plain ASCII terminal;";
      continue;
    }
    int more = b >= 0xf0 ? 3 : b >= 0xe0 ? 2 : b >= 0xc2 ? 1 : -1;
    bool whole = more > 0 && i + static_cast<std::size_t>(more) < rest.size();
    for (int k = 1; whole && k <= more; ++k) whole = (static_cast<unsigned char>(rest[i + static_cast<std::size_t>(k)]) & 0xc0) == 0x80;
    if (!whole) {
      found += " broken UTF-8 at " + std::to_string(i) + ";";
      continue;
    }
    char32_t cp = b & (more == 1 ? 0x1f : more == 2 ? 0x0f : 0x07);
    for (int k = 1; k <= more; ++k) cp = (cp << 6) | (static_cast<unsigned char>(rest[i + static_cast<std::size_t>(k)]) & 0x3f);
    if (cp >= 0x80 && cp < 0xa0) found += " C1 control U+" + std::to_string(static_cast<unsigned>(cp)) + ";";
    i += static_cast<std::size_t>(more);
  }
  return found;
}

// On a terminal without UTF-8 a character shows as itself when it is
// printable ASCII and as "?" otherwise; 0 and 255, the PC's blanks, may
// also be left blank.
std::string plain_mismatch(const std::string& bytes, const std::u32string& shown) {
  std::string problems;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    const char32_t cell = i < shown.size() ? shown[i] : U' ';
    const bool ok = b >= 0x20 && b < 0x7f ? cell == b : b == 0 || b == 255 ? cell == U' ' || cell == U'?' : cell == U'?';
    if (!ok) problems += " byte " + std::to_string(b) + " shows as U+" + std::to_string(static_cast<unsigned>(cell)) + ";";
  }
  if (shown.size() > bytes.size()) problems += " more shown than the field holds;";
  return problems;
}

struct Locale {
  const char* name;
  const char* lang;
  bool utf8;
};

void PrintTo(const Locale& l, std::ostream* os) { *os << l.lang; }

class EveryByte : public ::testing::TestWithParam<Locale> {};

TEST_P(EveryByte, IsShownAsAGlyphAndSavedUnchanged) {
  const Locale& locale = GetParam();
  Folder folder;
  const Config c = every_byte_config();
  const std::string file = config_file_of(c);
  write_file(folder.file("CONFIG10.VZ"), file);
  Session s(setup_options(folder, {std::string("LANG=") + locale.lang}));
  ASSERT_TRUE(s.wait_for_text("Configuration Set-Up for Version 1.0") && wait_idle(s)) << s.screen_dump();
  ASSERT_TRUE(s.send(" ") && wait_idle(s));
  for (std::size_t m = 0; m < settings_menus.size(); ++m) {
    ASSERT_TRUE(s.send(std::string(1, static_cast<char>('1' + m))) && wait_idle(s));
    int menu = -1;
    std::optional<std::vector<std::u32string>> values = menu_values(s, &menu);
    ASSERT_TRUE(values.has_value()) << s.screen_dump();
    ASSERT_EQ(menu, static_cast<int>(m));
    for (std::size_t i = 0; i < values->size(); ++i) {
      const MenuItemView& item = settings_menus[m].items[i];
      if (locale.utf8) {
        EXPECT_EQ(utf8_of((*values)[i]), utf8_of(shown_value(c, item))) << item.label;
      } else if (item.shown == Shown::text) {
        EXPECT_EQ(plain_mismatch(c.*item.field->text, (*values)[i]), "") << item.label;
      }
    }
    ASSERT_TRUE(s.send("0") && wait_idle(s));
  }
  ASSERT_TRUE(s.send("0"));
  std::optional<pty_test::ExitStatus> end = s.wait_exit();
  ASSERT_TRUE(end && !end->signalled && end->code == 0) << s.screen_dump();
  EXPECT_EQ(control_bytes_in(without_sequences(s.output()), locale.utf8), "");
  const std::string saved = read_file(folder.file("CONFIG10.VZ")).value_or("");
  EXPECT_EQ(saved, file) << "saved: " << escaped(saved) << "\nloaded: " << escaped(file);
}

INSTANTIATE_TEST_SUITE_P(Locales, EveryByte,
                         ::testing::Values(Locale{"Utf8", "C.UTF-8", true}, Locale{"PlainAscii", "C", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The glyph of every character from 32 to 255, typed into the line answers,
// is saved as the PC's byte.
TEST(TypedGlyphs, ReachTheFileAsThePcsBytes) {
  std::string wanted;
  for (int b = 32; b < 256; ++b)
    if (b != 127) wanted += static_cast<char>(b);
  // Seven line answers of 40 characters take them all: menu, item, field.
  struct Answer {
    char menu, item;
    std::string Config::*field;
  };
  const Answer answers[] = {{'4', '1', &Config::hours_between_calls}, {'2', '1', &Config::files_path},
                            {'2', '2', &Config::messages_path},       {'3', '1', &Config::com_port},
                            {'3', '2', &Config::max_baud_rate},       {'4', '5', &Config::sysop_handle},
                            {'4', '6', &Config::complex_name}};
  Folder folder;
  Config expected = sample_record();
  write_file(folder.file("CONFIG10.VZ"), config_file_of(expected));
  Session s(setup_options(folder));
  ASSERT_TRUE(s.wait_for_text("Configuration Set-Up for Version 1.0") && wait_idle(s));
  ASSERT_TRUE(s.send(" ") && wait_idle(s));
  std::size_t at = 0;
  for (const Answer& a : answers) {
    const std::string part = wanted.substr(at, 40);
    at += part.size();
    expected.*a.field = part;
    std::string typed;
    for (unsigned char ch : part) typed += pty_test::utf8(console::cp437_glyph(ch));
    ASSERT_TRUE(s.send(std::string(1, a.menu)) && wait_idle(s));
    ASSERT_TRUE(s.send(std::string(1, a.item)) && wait_idle(s));
    ASSERT_TRUE(s.send(typed + "\r") && wait_idle(s)) << s.screen_dump();
    ASSERT_TRUE(s.send("0") && wait_idle(s));
  }
  ASSERT_EQ(at, wanted.size());
  ASSERT_TRUE(s.send("0"));
  std::optional<pty_test::ExitStatus> end = s.wait_exit();
  ASSERT_TRUE(end && !end->signalled && end->code == 0) << s.screen_dump();
  const std::string saved = read_file(folder.file("CONFIG10.VZ")).value_or("");
  EXPECT_EQ(saved, config_file_of(expected)) << "saved: " << escaped(saved);
  EXPECT_EQ(control_bytes_in(without_sequences(s.output()), true), "");
}

}  // namespace
}  // namespace reliability

// How PC characters go out in each charset, and what typed bytes stand for.
#include "console/text/charset.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "console/console.h"
#include "console/text/cp437.h"
#include "tests/support/charset_tables.h"
#include "tests/support/fake_terminal.h"

namespace console {
namespace {

using charset_check::cp437_upper;
using charset_check::upper_half;

constexpr Charset all_charsets[] = {Charset::ascii,  Charset::utf8,   Charset::cp437, Charset::latin1,
                                    Charset::latin9, Charset::koi8r, Charset::cp850};
constexpr Charset eight_bit_charsets[] = {Charset::cp437, Charset::latin1, Charset::latin9, Charset::koi8r,
                                          Charset::cp850};

std::string name_of(Charset c) {
  const char* names[] = {"ascii", "utf8", "cp437", "latin1", "latin9", "koi8r", "cp850"};
  return names[static_cast<int>(c)];
}

std::string glyphs(std::string_view pc_text, Charset charset) {
  std::string out;
  for (char ch : pc_text) append_glyph(out, static_cast<unsigned char>(ch), charset);
  return out;
}

// The PC's glyph of a character.
char32_t pc_glyph(unsigned char ch) {
  if (ch >= 128) return cp437_upper[ch - 128u];
  if (ch == 127) return charset_check::pc_delete_glyph;
  return ch < 32 ? charset_check::pc_low_glyphs[ch] : ch;
}

// The byte of an 8-bit charset that shows the glyph, -1 for none.
int byte_showing(Charset charset, char32_t glyph) {
  std::size_t at = upper_half(charset).find(glyph);
  return at == std::u32string_view::npos ? -1 : static_cast<int>(128 + at);
}

// The stand-in a glyph must get where the charset lacks it: '-', '|' or '+'
// for a box line, '#' for a block or shade, 'a' for any letter in place of
// a Latin one, 0 when any printable character will do.
char stand_in_kind(char32_t glyph) {
  if (glyph == U'─' || glyph == U'═') return '-';
  if (glyph == U'│' || glyph == U'║') return '|';
  if (glyph >= 0x2500 && glyph < 0x2580) return '+';
  if ((glyph >= 0x2580 && glyph < 0x25A0) || glyph == U'■') return '#';
  if (glyph >= 0xC0 && glyph < 0x100 && glyph != U'×' && glyph != U'÷') return 'a';
  return 0;
}

TEST(TerminalCharset, ACodePage437TerminalIsToldByTermWhateverTheLocale) {
  struct TermCase {
    const char* term;
    const char* locale;
    Charset charset;
  };
  const TermCase cases[] = {
      {"syncterm", "C.UTF-8", Charset::cp437},
      {"syncterm-256color", "en_US.UTF-8", Charset::cp437},
      {"SYNCTERM", "", Charset::cp437},  // a telnet terminal type, in capitals
      {"ANSI", "C.UTF-8", Charset::cp437},
      {"ANSI-BBS", "en_US.UTF-8", Charset::cp437},
      {"PCANSI", "", Charset::cp437},
      {"ANSI.SYS", "C.UTF-8", Charset::cp437},
      {"ansi", "de_DE.ISO-8859-1", Charset::cp437},
      {"ansi-bbs", "C.UTF-8", Charset::cp437},
      {"ansi-mono", "ru_RU.KOI8-R", Charset::cp437},
      {"pcansi", "C", Charset::cp437},
      {"pcansi-25", "en_US.UTF-8", Charset::cp437},
      {"ansi.sys", "C.UTF-8", Charset::cp437},
      {"xterm", "C.UTF-8", Charset::utf8},
      {"xterm-256color", "C", Charset::ascii},
      {"xterm-ansi", "C.UTF-8", Charset::utf8},  // only the base name counts
      {"ansiterm", "C.UTF-8", Charset::utf8},
      {"vt100", "ru_RU.KOI8-R", Charset::koi8r},
      {"screen", "de_DE.iso88591", Charset::latin1},
      {"linux", "en_US.IBM437", Charset::cp437},
      {"", "C.UTF-8", Charset::utf8},
      {"", "", Charset::ascii},
  };
  for (const TermCase& c : cases)
    EXPECT_EQ(name_of(terminal_charset(c.term, c.locale)), name_of(c.charset)) << c.term << " " << c.locale;
}

TEST(TerminalCharset, TheLocaleNameGivesTheCharsetInAnySpelling) {
  struct LocaleCase {
    const char* locale;
    Charset charset;
  };
  const LocaleCase cases[] = {
      {"C.UTF-8", Charset::utf8},          {"en_US.utf8", Charset::utf8},
      {"xx_YY.UTF-8@euro", Charset::utf8}, {"de_DE.ISO-8859-1", Charset::latin1},
      {"de_DE.iso88591", Charset::latin1}, {"de_DE.ISO8859-1", Charset::latin1},
      {"de_DE.ISO_8859-1", Charset::latin1}, {"de_DE.latin1", Charset::latin1},
      {"de_DE.LATIN1", Charset::latin1},   {"fr_FR.LATIN9", Charset::latin9},
      {"fr_FR.ISO-8859-15@euro", Charset::latin9}, {"fr_FR.iso885915", Charset::latin9},
      {"ru_RU.KOI8-R", Charset::koi8r},    {"ru_RU.koi8r", Charset::koi8r},
      {"en_US.IBM437", Charset::cp437},    {"en_US.cp437", Charset::cp437},
      {"de_DE.CP850", Charset::cp850},     {"de_DE.IBM-850", Charset::cp850},
      {"C", Charset::ascii},               {"POSIX", Charset::ascii},
      {"en_US", Charset::ascii},           {"de_DE@euro", Charset::ascii},
      {"ja_JP.eucJP", Charset::ascii},     {"uk_UA.KOI8-U", Charset::ascii},
      {"pl_PL.ISO-8859-2", Charset::ascii}, {"", Charset::ascii},
  };
  for (const LocaleCase& c : cases)
    EXPECT_EQ(name_of(terminal_charset("xterm", c.locale)), name_of(c.charset)) << c.locale;
}

// A line of PC text in each charset, byte for byte.
TEST(Charset, PcTextGoesOutAsTheCharsetsBytesOrCloseStandIns) {
  const std::string pc_text = "Sk\x84rn \xb0\xb1\xb2 \xc9\xcd\xbb\xba\xc8\xbc \x9a\xe1\xe6 \x14\x01\x1a\x7f";
  struct TextCase {
    Charset charset;
    std::string bytes;
  };
  const TextCase cases[] = {
      {Charset::utf8, "Sk\u00e4rn \u2591\u2592\u2593 \u2554\u2550\u2557\u2551\u255a\u255d \u00dc\u00df\u00b5 "
                      "\u00b6\u263a\u2192\u2302"},
      {Charset::ascii, "Sk?rn ??? ?????? ??? ????"},
      {Charset::cp437, "Sk\x84rn \xb0\xb1\xb2 \xc9\xcd\xbb\xba\xc8\xbc \x9a\xe1\xe6 Po>^"},
      {Charset::latin1, "Sk\xe4rn ### +-+|++ \xdc\xdf\xb5 \xb6o>^"},
      {Charset::latin9, "Sk\xe4rn ### +-+|++ \xdc\xdf\xb5 \xb6o>^"},
      {Charset::koi8r, "Skarn \x90\x91\x92 \xa5\xa0\xa8\xa1\xab\xae Usu Po>^"},
      {Charset::cp850, "Sk\x84rn \xb0\xb1\xb2 \xc9\xcd\xbb\xba\xc8\xbc \x9a\xe1\xe6 \xf4o>^"},
  };
  for (const TextCase& c : cases) EXPECT_EQ(glyphs(pc_text, c.charset), c.bytes) << name_of(c.charset);
}

// Bytes 0-31 and 127 are the terminal's controls, and in ISO 8859 so are
// 128-159: no PC character becomes one of them.
TEST(Charset, NoPcCharacterGoesOutAsAControlByte) {
  for (Charset charset : all_charsets) {
    const bool iso_8859 = charset == Charset::latin1 || charset == Charset::latin9;
    for (int ch = 0; ch < 256; ++ch) {
      std::string out;
      append_glyph(out, static_cast<unsigned char>(ch), charset);
      ASSERT_FALSE(out.empty());
      for (char b : out) {
        auto byte = static_cast<unsigned char>(b);
        EXPECT_FALSE(byte < 0x20 || byte == 0x7F) << name_of(charset) << " PC " << ch << " gives byte " << int{byte};
        EXPECT_FALSE(iso_8859 && byte >= 0x80 && byte < 0xA0) << name_of(charset) << " PC " << ch;
      }
    }
  }
}

// Each PC character goes out as the byte that shows its glyph wherever the
// charset has one, and otherwise as a stand-in of its kind.
TEST(Charset, EveryPcCharacterIsTheCharsetsOwnWhereItHasOne) {
  for (Charset charset : eight_bit_charsets) {
    for (int ch = 1; ch < 255; ++ch) {
      if (ch >= 32 && ch < 127) continue;
      const char32_t glyph = pc_glyph(static_cast<unsigned char>(ch));
      std::string out;
      append_glyph(out, static_cast<unsigned char>(ch), charset);
      ASSERT_EQ(out.size(), 1u);
      const int byte = static_cast<unsigned char>(out[0]);
      const int own = byte_showing(charset, glyph);
      SCOPED_TRACE(name_of(charset) + " PC " + std::to_string(ch));
      if (own >= 0) {
        EXPECT_EQ(byte, own);
        continue;
      }
      EXPECT_TRUE(byte > 32 && byte < 127) << byte;
      const char kind = stand_in_kind(glyph);
      if (kind == 'a') {
        EXPECT_TRUE(std::isalpha(byte)) << byte;
      } else if (kind != 0) {
        EXPECT_EQ(byte, kind);
      }
    }
  }
}

// The PC character each typed byte from 128 up stands for: the one whose
// glyph the charset's byte shows, none when no PC character looks like it.
TEST(Charset, TypedBytesAreReadBackAsThePcCharactersTheyShow) {
  for (Charset charset : eight_bit_charsets) {
    for (int byte = 128; byte < 256; ++byte) {
      const char32_t shown = upper_half(charset)[byte - 128u];
      const std::size_t pc = cp437_upper.find(shown);
      const int expected = shown == U'\uFFFD' || pc == std::u32string_view::npos ? -1 : static_cast<int>(128 + pc);
      EXPECT_EQ(pc_character_of_byte(static_cast<unsigned char>(byte), charset), expected)
          << name_of(charset) << " byte " << byte;
    }
  }
}

// A typed Unicode character as the PC character that shows it. DEL (U+007F)
// is a control, not the house glyph the PC shows for 127, so it is no
// character to type; nor are the surrogate halves of UTF-16.
TEST(Charset, TypedUnicodeIsThePcCharacterThatShowsIt) {
  struct Case {
    char32_t typed;
    int pc;
  };
  const Case cases[] = {
      {U' ', ' '},  {U'A', 'A'},  {U'~', '~'},   {0x7F, -1},     {0x00E9, 0x82}, {0x2550, 0xCD},
      {0x00A0, 0xFF}, {0x25A0, 0xFE}, {0x20AC, -1}, {0xD800, -1}, {0xDFFF, -1},   {0x10FFFF, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(cp437_from_unicode(c.typed), c.pc) << "U+" << std::hex << std::uint32_t{c.typed};
}

// The console passes the terminal's charset on to the screen, to plain
// output and to the keys.
TEST(Charset, TheConsoleUsesTheTerminalsCharsetForScreenLinesAndKeys) {
  struct RunCase {
    bool output_is_terminal;
    Charset charset;
    const char* wanted;
  };
  const RunCase cases[] = {
      {true, Charset::latin1, "Sk\xe4rn ###"},
      {false, Charset::latin1, "Sk\xe4rn ###\n"},
      {true, Charset::koi8r, "Skarn \x90\x91\x92"},
      {false, Charset::cp437, "Sk\x84rn \xb0\xb1\xb2\n"},
  };
  for (const RunCase& c : cases) {
    fake_terminal::set({.keys = "", .output_is_terminal = c.output_is_terminal, .charset = c.charset});
    run([] { write_line("Sk\x84rn \xb0\xb1\xb2"); });
    EXPECT_NE(fake_terminal::output().find(c.wanted), std::string::npos)
        << name_of(c.charset) << ": " << fake_terminal::output();
  }
  fake_terminal::set({.keys = "\xe4\xa4\xdf\r", .input_is_terminal = true, .charset = Charset::latin1});
  std::string line;
  run([&] { line = read_line(40, false); });
  EXPECT_EQ(line, "\x84\xe1");  // ¤ has no PC character
}

}  // namespace
}  // namespace console

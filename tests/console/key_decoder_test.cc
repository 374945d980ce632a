/*
 * Sends terminal input byte by byte through a KeyDecoder and compares the keys that come out with
 * the codes a PC would give. Times are passed in as plain numbers, so the tests decide when the
 * wait after an Esc runs out without any real waiting. The decoder holds an unfinished sequence
 * between calls; most tables therefore take a new decoder for each case, while the timer tests
 * keep one and step it by hand.
 */
#include "console/keys/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/pc_codes.h"

namespace console {
namespace {

using std::chrono::milliseconds;

// The keys as read_key gives them: a key without a character is 0 and its code.
std::vector<int> feed(KeyDecoder& d, const std::string& bytes, milliseconds at = milliseconds{0}) {
  // All bytes arrive at the same moment, so no wait runs out between them. The closing
  // decode_timeout comes exactly at the limit and settles what is still held: a lone Esc comes out
  // as 27, an unfinished CSI is dropped. The decoder belongs to the caller, who can feed it again.
  std::vector<int> out;
  for (char b : bytes) test_support::append_pc_codes(out, decode_byte(d, static_cast<unsigned char>(b), at));
  test_support::append_pc_codes(out, decode_timeout(d, at + escape_timeout));
  return out;
}

// A new decoder for each call keeps one case's leftover bytes out of the next.
std::vector<int> decode(const std::string& bytes, bool utf8 = true) {
  KeyDecoder d;
  d.utf8_input = utf8;
  return feed(d, bytes);
}

// The keys are a flat list in which a key without a character takes two places: {0, 3} is the one
// key Ctrl-@, while {3} is Ctrl-C. The bytes are a std::string because some cases contain a zero
// byte, which needs an explicit length.
struct SequenceCase {
  const char* what;
  std::string bytes;
  std::vector<int> keys;
};

TEST(KeyDecoder, TerminalSequencesGiveThePcKeys) {
  // Where b, B or 1 follows the Esc, the literal is split, as a hex escape would otherwise take
  // that digit in too. The smiley gives no key because its PC character is 1, which would read as
  // a control key. The overlong bytes E0 80 B0 would come to 0x30, the digit 0, if their length
  // were not checked.
  const SequenceCase cases[] = {
      {"Up", "\x1b[A", {0, 72}},
      {"Down", "\x1b[B", {0, 80}},
      {"Right", "\x1b[C", {0, 77}},
      {"Left", "\x1b[D", {0, 75}},
      {"Up, application mode", "\x1bOA", {0, 72}},
      {"Ctrl-Up, modifier ignored", "\x1b[1;5A", {0, 72}},
      {"Home", "\x1b[H", {0, 71}},
      {"Home, VT220", "\x1b[1~", {0, 71}},
      {"Home, rxvt", "\x1b[7~", {0, 71}},
      {"End", "\x1b[F", {0, 79}},
      {"End, SS3", "\x1bOF", {0, 79}},
      {"End, VT220", "\x1b[4~", {0, 79}},
      {"PgUp", "\x1b[5~", {0, 73}},
      {"PgDn", "\x1b[6~", {0, 81}},
      {"Ins", "\x1b[2~", {0, 82}},
      {"Del", "\x1b[3~", {0, 83}},
      {"F1, xterm", "\x1bOP", {0, 59}},
      {"F4, xterm", "\x1bOS", {0, 62}},
      {"F1, Linux console", "\x1b[[A", {0, 59}},
      {"F5, Linux console", "\x1b[[E", {0, 63}},
      {"F1, rxvt", "\x1b[11~", {0, 59}},
      {"F5", "\x1b[15~", {0, 63}},
      {"F6", "\x1b[17~", {0, 64}},
      {"F8, a 9 in its number", "\x1b[19~", {0, 66}},
      {"F10", "\x1b[21~", {0, 68}},
      {"Alt+B", "\x1b" "b", {0, 48}},
      {"Alt+Shift+B", "\x1b" "B", {0, 48}},
      {"Alt+Q", "\x1bq", {0, 16}},
      {"Alt+1", "\x1b" "1", {0, 120}},
      {"letters", "ab", {'a', 'b'}},
      {"Enter", "\r", {13}},
      {"Ctrl-C", "\x03", {3}},
      {"Ctrl-@ as the PC gives it", std::string(1, '\0') + "A", {0, 3, 'A'}},
      {"Esc then Ctrl-@", std::string("\x1b\0", 2), {27, 0, 3}},
      {"Backspace sends DEL", "\x7f", {8}},
      {"lone Esc", "\x1b", {27}},
      {"Esc then Enter", "\x1b\r", {27, 13}},
      {"Esc then Backspace", "\x1b\x7f", {27, 8}},
      {"Alt+Space, which the PC gives no code for", "\x1b x", {'x'}},
      {"Alt+~, likewise", "\x1b~x", {'x'}},
      {"Esc Esc", "\x1b\x1b", {27, 27}},
      {"unknown CSI dropped whole", "\x1b[99~x", {'x'}},
      {"unknown CSI letter dropped", "\x1b[2;3;4Jx", {'x'}},
      {"@ is a final byte too (rxvt's Ctrl+Shift+F1)", "\x1b[11@x", {'x'}},
      {"a cursor letter after parameters other than 1;m dropped", "\x1b[5;2Ax", {'x'}},
      {"a cursor letter after three digits dropped", "\x1b[123Ax", {'x'}},
      {"[ after a parameter ends the CSI, no Linux console key", "\x1b[1[Ax", {'A', 'x'}},
      {"a space as intermediate byte stays inside the CSI", "\x1b[1 qx", {'x'}},
      // A byte that cannot be part of a CSI ends it unfinished and counts as itself.
      {"Enter inside a CSI", "\x1b[1\r", {13}},
      {"Ctrl-C inside a CSI", "\x1b[2;\x03x", {3, 'x'}},
      {"Esc inside a CSI starts the next sequence", "\x1b[1\x1b[A", {0, 72}},
      {"Backspace inside a CSI", "\x1b[1\x7f", {8}},
      {"UTF-8 inside a CSI", "\x1b[\xc3\xa9", {0x82}},
      {"mouse-like CSI dropped", "\x1b[<0;10;5Mx", {'x'}},
      {"bracketed paste marks dropped", "\x1b[200~hi\x1b[201~", {'h', 'i'}},
      {"device attributes answer dropped", "\x1b[?1;2cx", {'x'}},
      {"private mode set dropped", "\x1b[?25hx", {'x'}},
      {"private mode report dropped", "\x1b[?1049;2$yx", {'x'}},
      {"private sequence then a key", "\x1b[?1;2c\x1b[A", {0, 72}},
      {"unknown SS3 dropped", "\x1bOzx", {'x'}},
      {"overlong CSI dropped", "\x1b[11111111111111111111111111~x", {'x'}},
      {"overlong CSI that starts as Insert dropped", "\x1b[2;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;~x", {'x'}},
      {"UTF-8 e acute", "\xc3\xa9", {0x82}},
      {"UTF-8 full block", "\xe2\x96\x88", {0xDB}},
      {"UTF-8 not in the PC set", "\xe2\x82\xacx", {'x'}},
      {"UTF-8 smiley is no control key", "\xe2\x98\xba", {}},
      {"UTF-8 of four bytes, none in the PC set", "\xf0\x9f\x98\x80x", {'x'}},
      {"broken UTF-8", "\xc3x", {'x'}},
      {"overlong UTF-8 for 0", "\xe0\x80\xb0x", {'x'}},
      {"UTF-8 surrogate", "\xed\xa0\x80x", {'x'}},
      {"UTF-8 last surrogate", "\xed\xbf\xbfx", {'x'}},
      {"UTF-8 last surrogate, then e acute", "\xed\xbf\xbf\xc3\xa9", {0x82}},
      {"stray continuation byte", "\x80x", {'x'}},
  };
  for (const SequenceCase& c : cases) EXPECT_EQ(decode(c.bytes), c.keys) << c.what;
}

// Esc and a letter is Alt with that letter, in either case: the codes are
// the PC's scan codes, which run along the rows of its keyboard.
TEST(KeyDecoder, EscAndEveryLetterIsAltWithIt) {
  // One row of letters and the code of its leftmost key; the codes rise by one to the right but
  // leave gaps between rows. B is the fifth letter of the row from 44, so 44 + 4 = 48.
  struct KeyboardRow {
    const char* letters;
    int first_code;
  };
  const KeyboardRow rows[] = {{"qwertyuiop", 16}, {"asdfghjkl", 30}, {"zxcvbnm", 44}};
  int letters = 0;
  for (const KeyboardRow& row : rows) {
    for (int i = 0; row.letters[i] != '\0'; ++i, ++letters) {
      const char lower = row.letters[i];
      const char upper = static_cast<char>(lower - 'a' + 'A');
      const std::vector<int> alt{0, row.first_code + i};
      EXPECT_EQ(decode(std::string("\x1b") + lower), alt) << "Alt+" << upper;
      EXPECT_EQ(decode(std::string("\x1b") + upper), alt) << "Alt+Shift+" << upper;
    }
  }
  // 10 + 9 + 7 letters: a letter lost from the rows above would otherwise go untested without
  // notice.
  EXPECT_EQ(letters, 26);
}

// The top row of the PC's keyboard with Alt: 1 to 9, 0, minus and equals
// give 120 to 131 in that order.
TEST(KeyDecoder, EscAndTheTopRowIsAltWithIt) {
  // The place in this string gives the code: "0" stands tenth, at index 9, and gives 129, and "="
  // at index 11 gives 131.
  const std::string top_row = "1234567890-=";
  for (std::size_t i = 0; i < top_row.size(); ++i)
    EXPECT_EQ(decode(std::string("\x1b") + top_row[i]), (std::vector<int>{0, 120 + static_cast<int>(i)}))
        << "Alt+" << top_row[i];
}

// In UTF-8, 0xE9 would open a sequence of three bytes and be held back; with utf8_input off it
// comes out at once as it is.
TEST(KeyDecoder, EightBitInputPassesBytesThrough) {
  EXPECT_EQ(decode("\xe9\x82", false), (std::vector<int>{0xE9, 0x82}));
}

// Typed bytes from 128 up on a terminal of each charset: the PC character
// whose glyph the byte shows, nothing when the PC has no such character.
TEST(KeyDecoder, EightBitBytesAreReadAsTheTerminalsCharset) {
  struct CharsetCase {
    const char* what;
    Charset charset;
    std::string bytes;
    std::vector<int> keys;
  };
  // The same byte means different things by charset: 0x84 is dropped as a control in Latin-1 but
  // is a umlaut in CP850. The "x" after a dropped byte shows that only that byte is lost. An Esc
  // before 0xE4 makes no Alt key, so both come out, the Esc first.
  const CharsetCase cases[] = {
      {"Latin-1 a umlaut", Charset::latin1, "\xe4", {0x84}},
      {"Latin-1 capitals and sharp s", Charset::latin1, "\xc4\xd6\xdc\xdf", {0x8E, 0x99, 0x9A, 0xE1}},
      {"Latin-1 one half", Charset::latin1, "\xbd", {0xAB}},
      {"Latin-1 currency sign, not on the PC", Charset::latin1, "\xa4x", {'x'}},
      {"Latin-1 C1 control", Charset::latin1, "\x84x", {'x'}},
      {"Latin-9 euro sign, not on the PC", Charset::latin9, "\xa4x", {'x'}},
      {"Latin-9 e acute", Charset::latin9, "\xe9", {0x82}},
      {"KOI8-R box lines", Charset::koi8r, "\x80\x81\xa0", {0xC4, 0xB3, 0xCD}},
      {"KOI8-R Cyrillic, not on the PC", Charset::koi8r, "\xc1x", {'x'}},
      {"CP850 a umlaut", Charset::cp850, "\x84", {0x84}},
      {"CP850 o slash, not on the PC", Charset::cp850, "\x9bx", {'x'}},
      {"CP437 bytes as themselves", Charset::cp437, "\x84\xb0\xff", {0x84, 0xB0, 0xFF}},
      {"ASCII: bytes as themselves", Charset::ascii, "\x84\xe4", {0x84, 0xE4}},
      {"UTF-8 a umlaut", Charset::utf8, "\xc3\xa4", {0x84}},
      {"Esc and an 8-bit character", Charset::latin1, "\x1b\xe4", {27, 0x84}},
      {"the sequences still", Charset::latin1, "\x1b[A", {0, 72}},
  };
  for (const CharsetCase& c : cases) {
    // Here the decoder is set up from the charset, not by setting utf8_input as decode does.
    KeyDecoder d = key_decoder_for(c.charset);
    EXPECT_EQ(feed(d, c.bytes), c.keys) << c.what;
  }
}

// The literal times rest on an escape_timeout of 50 ms: 1049 is one short of the limit for an Esc
// at 1000, and 2050 is exactly the limit for one at 2000. They have to change with the constant,
// unlike feed, which adds it itself.
TEST(KeyDecoder, LoneEscWaitsForItsTimer) {
  KeyDecoder d;
  // No key yet, because the Esc may be the start of a sequence.
  EXPECT_EQ(decode_byte(d, 27, milliseconds{1000}).count, 0);
  EXPECT_TRUE(decoder_pending(d));
  EXPECT_EQ(decoder_deadline(d), milliseconds{1000} + escape_timeout);
  // Just below the limit the sequence may still come.
  EXPECT_EQ(decode_timeout(d, milliseconds{1049}).count, 0);
  DecodedKeys up = decode_byte(d, '[', milliseconds{1049});
  EXPECT_EQ(up.count, 0);
  up = decode_byte(d, 'A', milliseconds{1049});
  ASSERT_EQ(up.count, 1);
  EXPECT_TRUE(up.keys[0].extended);
  EXPECT_EQ(up.keys[0].code, 72);

  // At the limit the Esc is a key of its own.
  decode_byte(d, 27, milliseconds{2000});
  // The limit itself already counts as run out: 2000 + 50 is enough, without a millisecond more.
  DecodedKeys esc = decode_timeout(d, milliseconds{2050});
  ASSERT_EQ(esc.count, 1);
  EXPECT_FALSE(esc.keys[0].extended);
  EXPECT_EQ(esc.keys[0].code, 27);
  EXPECT_FALSE(decoder_pending(d));
}

TEST(KeyDecoder, ALateByteAfterEscIsAKeyOfItsOwn) {
  KeyDecoder d;
  decode_byte(d, 27, milliseconds{0});
  // No decode_timeout is called in between, so decode_byte has to see for itself that 80 ms is
  // past the limit. It then returns two keys from one byte, the held Esc first; in time, the same
  // bytes would be Alt+B, code 48.
  DecodedKeys keys = decode_byte(d, 'b', milliseconds{80});
  ASSERT_EQ(keys.count, 2);
  EXPECT_EQ(keys.keys[0].code, 27);
  EXPECT_EQ(keys.keys[1].code, 'b');
  EXPECT_FALSE(keys.keys[1].extended);
}

TEST(KeyDecoder, AnUnfinishedSequenceIsDroppedAtTheTimer) {
  KeyDecoder d;
  // The CSI lacks its final byte when feed's closing timeout comes, so nothing is given out.
  EXPECT_EQ(feed(d, "\x1b[1;"), std::vector<int>{});
  EXPECT_FALSE(decoder_pending(d));
  // The same decoder has to start afresh: were the CSI still open, the "x" would end it and vanish
  // with it.
  EXPECT_EQ(feed(d, "x"), std::vector<int>{'x'});
}

}  // namespace
}  // namespace console

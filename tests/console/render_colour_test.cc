// The colour sequences the renderer sends: for each of the sixteen PC
// colours, for the black background of a screen in colour, and none at all
// for a terminal that gets no colours.
#include <gtest/gtest.h>

#include <regex>
#include <vector>
#include <string>

#include "console/drawing/render.h"

namespace console {
namespace {

// A character in colour `before`, then an "x" in colour `pc`.
Screen two_characters(int before, int pc) {
  Screen s;
  screen_clear(s);
  s.colour = static_cast<unsigned char>(before);
  screen_put(s, "a");
  s.colour = static_cast<unsigned char>(pc);
  screen_put(s, "x");
  return s;
}

// The SGR sequences of out, in order.
std::vector<std::string> sgr_sequences(const std::string& out) {
  static const std::regex sgr("\x1b\\[[0-9;]*m");
  std::vector<std::string> found;
  for (auto it = std::sregex_iterator(out.begin(), out.end(), sgr); it != std::sregex_iterator(); ++it)
    found.push_back(it->str());
  return found;
}

// The ANSI colours, the light ones from the bright range; on the black
// background light gray is set as such (37), as the reset would take the
// background away. The background is set once, with the first frame.
TEST(RenderColour, EachPcColourHasItsSequenceOnTheBlackBackground) {
  const char* const sgr[16] = {"30", "34", "32", "36", "31", "35", "33", "37",
                               "90", "94", "92", "96", "91", "95", "93", "97"};
  for (int pc = 0; pc < 16; ++pc) {
    SCOPED_TRACE(pc);
    TerminalView v;
    // Another colour first, so that every colour has to be set for the "x".
    const int before = pc == 1 ? 2 : 1;
    std::string out;
    render_frame(v, two_characters(before, pc), out);
    EXPECT_EQ(out.rfind("\x1b[0;40m\x1b[H\x1b[2J", 0), 0u) << out;
    const std::vector<std::string> expected = {"\x1b[0;40m", std::string("\x1b[") + sgr[before] + "m",
                                               std::string("\x1b[") + sgr[pc] + "m"};
    EXPECT_EQ(sgr_sequences(out), expected) << out;
    EXPECT_EQ(out.substr(out.find('x') - expected[2].size(), expected[2].size()), expected[2]) << out;
  }
}

// A screen in the normal colour alone (bulletin's lines) keeps the
// terminal's own colours: the reset, no background, no colour.
TEST(RenderColour, TheNormalColourAloneKeepsTheTerminalsColours) {
  TerminalView v;
  Screen s;
  screen_clear(s);
  s.colour = 7;
  screen_put(s, "1 2 3 4 5");
  std::string out;
  render_frame(v, s, out);
  EXPECT_EQ(out, "\x1b[m\x1b[H\x1b[2J1 2 3 4 5");
  EXPECT_FALSE(v.painted);
  // The first screen in colour is drawn anew on black, and the black stays
  // when the colour goes.
  s.colour = 14;
  screen_put(s, "*");
  out.clear();
  render_frame(v, s, out);
  EXPECT_EQ(out.rfind("\x1b[0;40m\x1b[H\x1b[2J", 0), 0u) << out;
  EXPECT_TRUE(v.painted);
  screen_clear(s);
  s.colour = 7;
  screen_put(s, "Runtime error");
  out.clear();
  render_frame(v, s, out);
  EXPECT_EQ(sgr_sequences(out), std::vector<std::string>{"\x1b[37m"}) << out;
}

// Without colours (NO_COLOR) the screens are drawn alike but for the
// colours: the resets alone, and a change of colour alone sends nothing.
TEST(RenderColour, WithoutColoursOnlyTheResetIsSent) {
  TerminalView v;
  v.colours = false;
  std::string out;
  Screen s = two_characters(11, 15);
  render_frame(v, s, out);
  EXPECT_EQ(out, "\x1b[m\x1b[H\x1b[2Jax");
  EXPECT_FALSE(v.painted);
  s.cells[0][0].colour = 12;
  out.clear();
  render_frame(v, s, out);
  EXPECT_EQ(out, "");
  render_goodbye(v, out);
  EXPECT_EQ(sgr_sequences(out), std::vector<std::string>{"\x1b[m"});
}

}  // namespace
}  // namespace console

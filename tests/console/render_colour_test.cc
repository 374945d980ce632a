// The colour sequence the renderer sends for each of the sixteen PC colours.
#include <gtest/gtest.h>

#include <string>

#include "console/render.h"

namespace console {
namespace {

// Light gray is the PC's normal text colour and is shown in the terminal's
// own normal colour, by the reset ESC [ m (no other attribute is ever set);
// the others are ANSI colours, the light ones from the bright range.
TEST(RenderColour, EachPcColourHasItsSequence) {
  const char* const sgr[16] = {"30", "34", "32", "36", "31", "35", "33", "",
                               "90", "94", "92", "96", "91", "95", "93", "97"};
  for (int pc = 0; pc < 16; ++pc) {
    SCOPED_TRACE(pc);
    TerminalView v;
    Screen s;
    screen_clear(s);
    // A character in another colour first, so that every colour, light gray
    // too, has to be set for the second one.
    s.colour = static_cast<unsigned char>(pc == 1 ? 2 : 1);
    screen_put(s, "a");
    s.colour = static_cast<unsigned char>(pc);
    screen_put(s, "x");
    std::string out;
    render_frame(v, s, out);
    const std::size_t x = out.find('x');
    ASSERT_NE(x, std::string::npos) << out;
    const std::string expected = std::string("\x1b[") + sgr[pc] + "m";
    ASSERT_GE(x, expected.size()) << out;
    EXPECT_EQ(out.substr(x - expected.size(), expected.size()), expected) << out;
    EXPECT_EQ(out.find("\x1b[4"), std::string::npos) << "no background: " << out;
  }
}

// The first frame resets the terminal to its normal colour: light gray text
// right after it needs no colour sequence.
TEST(RenderColour, LightGrayAfterTheResetSendsNoColour) {
  TerminalView v;
  Screen s;
  screen_clear(s);
  s.colour = 7;
  screen_put(s, "x");
  std::string out;
  render_frame(v, s, out);
  EXPECT_EQ(out.rfind("\x1b[m\x1b[H\x1b[2Jx", 0), 0u) << out;
}

}  // namespace
}  // namespace console

#include "bulletin/web_page.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "bulletin/board_codes.h"
#include "bulletin/bulletin_writer.h"

namespace {

const std::string place_one = "<span class=\"white\"> 1) </span><span class=\"light-cyan\">";

std::string page_of_name(const std::string& name) {
  bulletin::PlayerTable players{};
  players[0].name = bulletin::short_string<bulletin::name_max>(name);
  players[0].experience = 9;
  return bulletin::web_page(bulletin::without_board_codes(bulletin::bulletin_lines(bulletin::rank_players(players))));
}

// What is left of the page once its own tags and entities are taken out:
// any '<', '>' or '&' there came from a name.
std::string without_markup(const std::string& page) {
  static const std::regex markup(
      "<!DOCTYPE html>|</?(html|head|body|title|style|pre)( lang=\"en\")?>|<meta charset=\"utf-8\">|"
      "<span class=\"[a-z-]+\">|</span>|&(amp|lt|gt|quot);");
  return std::regex_replace(page, markup, "");
}

// Hostile names reach the page as text: the page's own characters escaped,
// PC characters as their glyphs, control bytes and board codes as on the
// other forms.
TEST(WebPage, ShowsHostileNamesAsText) {
  struct Case {
    std::string name, shown;
  };
  const Case cases[] = {
      {"<script>alert(1)", "&lt;script&gt;alert(1)"},
      {"</pre><b>x</b>", "&lt;/pre&gt;&lt;b&gt;x&lt;/b&gt;"},
      {"Tom & Jerry &amp;", "Tom &amp; Jerry &amp;amp;"},
      {"\"quoted\" 'one'", "&quot;quoted&quot; 'one'"},
      {"\xc9\xcd\xbb \xb3 \xc8\xcd\xbc", "\u2554\u2550\u2557 \u2502 \u255a\u2550\u255d"},  // box characters
      {"Ren\x82 \x8e\x9a\xe1", "Ren\u00e9 \u00c4\u00dc\u00df"},                            // accented letters
      {"a\x01" "b\x1b[2Jc\x7f" "d", "a b [2Jc d"},                                          // control bytes
      {"|12@BBS@", "\u250212 BBS "},                                                        // board codes
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string page = page_of_name(c.name);
    EXPECT_NE(page.find(place_one + c.shown + "</span>"), std::string::npos) << page.substr(0, 1200);
    const std::string text = without_markup(page);
    EXPECT_EQ(text.find_first_of("<>&"), std::string::npos) << text;
    for (const char ch : page) EXPECT_TRUE(static_cast<unsigned char>(ch) >= 32 || ch == '\n') << int(ch);
  }
}

// One page, nothing fetched and no script: the only tags are the page's
// frame, its style and the spans of the colours.
TEST(WebPage, IsOneSelfContainedPageOfTheLines) {
  const std::string page = page_of_name("Ann");
  EXPECT_TRUE(page.starts_with("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
                               "<title>Vornaheim: Skarnvel: the top ten</title>\n"));
  EXPECT_TRUE(page.ends_with("\n</pre>\n</body>\n</html>\n"));
  for (const char* fetching : {"<script", "<link", "<img", "src=", "href=", "url(", "@import"})
    EXPECT_EQ(page.find(fetching), std::string::npos) << fetching;
  // <pre>, the line end it drops, the empty first line, then the 68 others.
  const std::size_t pre = page.find("<pre>\n");
  const std::size_t end = page.find("</pre>");
  ASSERT_NE(pre, std::string::npos);
  const std::string body = page.substr(pre + 6, end - pre - 6);
  EXPECT_EQ(std::count(body.begin(), body.end(), '\n'), 69);
  EXPECT_TRUE(body.starts_with("\n \n<span class=\"light-red\">  -:[ Vornaheim: Skarnvel ]:-</span>\n"));
  EXPECT_NE(body.find(place_one + "Ann</span><span class=\"light-blue\"> ......................</span>"
                                  "<span class=\"white\"> 9</span>\n"),
            std::string::npos);
}

}  // namespace

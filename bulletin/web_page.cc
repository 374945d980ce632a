/*
 * Turns the bulletin's lines into one HTML string. The page's head gets a CSS rule for each
 * palette colour; each line is then cut at its marks into coloured spans, whose text is escaped on
 * the way. The style rules and the spans take their class names from the same colour table, which
 * keeps the two in step.
 */
#include "bulletin/web_page.h"

#include <algorithm>

#include "bulletin/colour_bulletin.h"
#include "console/text/cp437.h"
#include "console/keys/pc_keys.h"
#include "game_files/game_file_names.h"

namespace bulletin {
namespace {

// Each PC colour's CSS class and its colour as the PC shows it.
struct CssColour {
  const char* css_class;
  const char* rgb;
};
// Indexed by the number of console::Colour, so the rows must stay in that enum's order.
constexpr CssColour css_colours[16] = {
    {"black", "#000000"},      {"blue", "#0000AA"},       {"green", "#00AA00"},       {"cyan", "#00AAAA"},
    {"red", "#AA0000"},        {"magenta", "#AA00AA"},    {"brown", "#AA5500"},       {"light-grey", "#AAAAAA"},
    {"dark-grey", "#555555"},  {"light-blue", "#5555FF"}, {"light-green", "#55FF55"}, {"light-cyan", "#55FFFF"},
    {"light-red", "#FF5555"},  {"light-magenta", "#FF55FF"}, {"yellow", "#FFFF55"},   {"white", "#FFFFFF"},
};

const CssColour& css_of(console::Colour colour) { return css_colours[static_cast<std::size_t>(colour)]; }

bool in_palette(console::Colour colour) { return std::find(std::begin(palette), std::end(palette), colour) != std::end(palette); }

// One class for each colour of the palette, in the PC's order.
std::string style_rules() {
  std::string rules;
  for (std::size_t c = 0; c < 16; ++c) {
    const auto colour = static_cast<console::Colour>(c);
    // A colour outside the palette gets no rule, so a span in it would show in the page's default
    // colour.
    if (!in_palette(colour)) continue;
    rules.append(".").append(css_of(colour).css_class).append(" { color: ").append(css_of(colour).rgb).append("; }\n");
  }
  return rules;
}

// A line's text with a span for each stretch of one colour.
std::string html_line(const BulletinLine& line) {
  const std::string_view chars = text_of(line.text);
  // The caller adds the line end, so the page break still takes up one empty line.
  if (chars == page_break) return "";
  // Text before the first mark, or the whole line when it has no marks, stays outside any span and
  // takes the colour set for <pre>.
  std::string html = html_text(chars.substr(0, line.mark_count > 0 ? line.marks[0].column : chars.size()));
  // Neighbouring marks of one colour share a span. With marks at columns 0, 5 and 9, the first two
  // alike, a line of 12 characters gives the spans 0 to 8 and 9 to 11. The marks must come in
  // ascending column order, or text would be lost or repeated.
  for (std::size_t m = 0; m < line.mark_count;) {
    const console::Colour colour = colour_of(line.marks[m].part);
    std::size_t next = m + 1;
    while (next < line.mark_count && colour_of(line.marks[next].part) == colour) ++next;
    // A mark may lie past the end of the text; substr throws when its start is beyond the size,
    // hence the limit.
    const std::size_t from = std::min<std::size_t>(line.marks[m].column, chars.size());
    const std::size_t to = next < line.mark_count ? std::min<std::size_t>(line.marks[next].column, chars.size()) : chars.size();
    if (to > from)
      html += "<span class=\"" + std::string(css_of(colour).css_class) + "\">" + html_text(chars.substr(from, to - from)) +
              "</span>";
    m = next;
  }
  return html;
}

}  // namespace

std::string html_text(std::string_view text) {
  std::string html;
  for (const char c : text) {
    // Plain char may be signed, which would make the bytes from 128 up negative and send them into
    // the ASCII branch.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '&') html += "&amp;";
    else if (c == '<') html += "&lt;";
    else if (c == '>') html += "&gt;";
    else if (c == '"') html += "&quot;";
    else if (console::is_control_byte(byte)) html += ' ';
    else if (byte < 128) html += c;
    else console::append_utf8(html, console::cp437_glyph(byte));
  }
  return html;
}

std::string web_page(const BulletinLines& lines) {
  const std::string title = html_text(game_files::game_title);
  std::string page =
      "<!DOCTYPE html>\n"
      "<html lang=\"en\">\n"
      "<head>\n"
      "<meta charset=\"utf-8\">\n"
      "<title>" + title + ": the top ten</title>\n"
      "<style>\n"
      "html, body { margin: 0; background: #000000; }\n"
      "pre { margin: 0; padding: 1em; background: #000000; color: " + css_colours[console::normal_colour].rgb + "; }\n" +
      style_rules() +
      "</style>\n"
      "</head>\n"
      "<body>\n"
      // A line end right after <pre> is not shown; the first line, empty,
      // follows it.
      "<pre>\n";
  for (const BulletinLine& line : lines) page += html_line(line) + "\n";
  page +=
      "</pre>\n"
      "</body>\n"
      "</html>\n";
  return page;
}

}  // namespace bulletin

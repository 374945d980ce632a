#include <algorithm>
#include <cstddef>

#include "console/text/charset.h"
#include "console/text/terminal_name.h"

namespace console {

namespace {

// TERM names, up to the first "-", of the terminals that show code page 437
// themselves: BBS terminals ("syncterm", "ansi", "ansi-bbs") and the PC's
// own ANSI console ("pcansi", "ansi.sys").
constexpr std::string_view pc_terminals[] = {"syncterm", "ansi", "pcansi", "ansi.sys"};

struct CharsetName {
  std::string_view name;  // in lower case, without "-" or "_"
  Charset charset;
};

// The charsets known by the name a locale gives them after its dot.
constexpr CharsetName charset_names[] = {
    {"utf8", Charset::utf8},        {"iso88591", Charset::latin1}, {"latin1", Charset::latin1},
    {"iso885915", Charset::latin9}, {"latin9", Charset::latin9},   {"koi8r", Charset::koi8r},
    {"cp437", Charset::cp437},      {"ibm437", Charset::cp437},    {"cp850", Charset::cp850},
    {"ibm850", Charset::cp850},
};

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The name in lower case, without the characters in `dropped`.
std::string folded(std::string_view name, std::string_view dropped) {
  std::string out;
  for (char c : name)
    if (dropped.find(c) == std::string_view::npos) out += lower(c);
  return out;
}

bool shows_code_page_437(std::string_view term) {
  const std::string family = terminal_family(term);
  return std::ranges::any_of(pc_terminals, [&](std::string_view name) { return family == name; });
}

// The charset of a locale name such as "de_DE.ISO-8859-1@euro": what follows
// the dot, up to a modifier.
Charset locale_charset(std::string_view locale) {
  const std::size_t dot = locale.find('.');
  if (dot == std::string_view::npos) return Charset::ascii;
  std::string_view charset = locale.substr(dot + 1);
  const std::string name = folded(charset.substr(0, charset.find('@')), "-_");
  for (const CharsetName& known : charset_names)
    if (name == known.name) return known.charset;
  return Charset::ascii;
}

}  // namespace

Charset terminal_charset(std::string_view term, std::string_view locale) {
  return shows_code_page_437(term) ? Charset::cp437 : locale_charset(locale);
}

}  // namespace console

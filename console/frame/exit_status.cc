/*
 * Builds the usage's closing texts from a program's table of statuses. exit_status_text picks the
 * column of one system, skips rows that are empty there, lets meaning_on resolve the marked causes
 * and then has wrapped lay out the result. The marks go before the wrapping, so line widths count
 * only the text that is shown.
 */
#include "console/frame/exit_status.h"

#include <cctype>

namespace console {
namespace {

std::string wrapped(std::string_view head, std::string_view meaning) {
  std::string text(head);
  // Pads the status to the column where the meaning starts; a head longer than 9 characters would
  // be cut.
  text.resize(usage_status_indent, ' ');
  std::size_t line_start = 0;
  constexpr std::string_view blanks = " \t\n\v\f\r";  // what separates words, as in the C locale
  bool first = true;
  for (std::size_t start = meaning.find_first_not_of(blanks); start != std::string_view::npos; first = false) {
    const std::size_t end = meaning.find_first_of(blanks, start);
    const std::string_view word = meaning.substr(start, end - start);  // to the end when end is npos
    start = meaning.find_first_not_of(blanks, end);
    // The 1 is the space before the word: after 70 characters a word of 8 makes 79 and stays, one
    // of 9 moves to the next line.
    if (!first && text.size() - line_start + 1 + word.size() > status_text_width) {
      text += "\n";
      line_start = text.size();
      text.append(usage_status_indent, ' ');
    } else if (!first) {
      text += ' ';
    }
    text += word;
  }
  return text + "\n";
}

}  // namespace

// On Linux "full<posix: or gone><windows: or locked>" becomes "full or gone": text outside marks
// is copied, and a mark's text only when its tag matches.
std::string meaning_on(std::string_view meaning, bool windows) {
  const std::string_view own = windows ? "<windows:" : "<posix:";
  std::string text;
  for (std::size_t at = 0; at < meaning.size();) {
    const std::size_t mark = meaning.find('<', at);
    text += meaning.substr(at, mark - at);
    if (mark == std::string_view::npos) break;
    const std::size_t colon = meaning.find(':', mark);
    const std::size_t end = meaning.find('>', colon);
    if (meaning.substr(mark, colon + 1 - mark) == own) text += meaning.substr(colon + 1, end - colon - 1);
    at = end == std::string_view::npos ? meaning.size() : end + 1;
  }
  return text;
}

std::string exit_status_text(std::span<const ExitStatus> statuses, bool windows) {
  std::string text = "Exit status:\n";
  for (const ExitStatus& s : statuses) {
    const std::string_view status = windows ? s.windows : s.posix;
    if (!status.empty()) text += wrapped("  " + std::string(status), meaning_on(s.meaning, windows));
  }
  return text;
}

std::string manual_text(std::string_view program, bool windows) {
  std::string upper(program);
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (windows) return "Manual: README.TXT and " + upper + ".TXT in the folder the ZIP unpacked to.\n";
  const std::string page = "skarnvel-" + std::string(program);
  return "Manual: man " + page + " (package), or " + page + ".1 beside the\nprogram (Linux archive).\n";
}

}  // namespace console

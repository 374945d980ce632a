/*
 * Draws a whole menu screen in one downward pass: title, tildes, rows, an empty row and the
 * prompt. Each part relies on the cursor the one before it left, so the warning, which lies
 * outside that pass, has to bring the cursor back. Reading the answer is left to the caller.
 */
#include "setup/menu_frame.h"

#include "console/console.h"

namespace setup {

namespace {

using console::Colour;
using console::set_text_color;

void write_row(const MenuRow& row) {
  set_text_color(Colour::white);
  console::write_text(row.key);
  set_text_color(Colour::light_cyan);
  // Only a missing value ends the row at its label; an empty text still counts as one.
  if (!row.value) {
    console::write_line(row.label);
    return;
  }
  console::write_text(row.label);
  set_text_color(Colour::white);
  console::write_line(*row.value);
}

}  // namespace

void draw_menu(std::string_view title, std::span<const MenuRow> rows, std::string_view save_warning) {
  console::clear_screen();
  set_text_color(Colour::light_cyan);
  console::write_line(title);
  set_text_color(Colour::light_blue);
  console::write_line(std::string(title.size(), '~'));
  for (const MenuRow& row : rows) {
    write_row(row);
    if (row.empty_row_after) console::write_line();
  }
  console::write_line();
  if (!save_warning.empty()) {
    // Below the prompt's row, which is written after it.
    const int prompt_row = console::screen().cursor_y;
    // The main menu's prompt comes on row 10, so row 14 is free below it.
    write_save_warning(1, save_warning);
    console::goto_xy(1, prompt_row);
  }
  set_text_color(Colour::light_red);
  write_prompt("");
  set_text_color(Colour::white);
}

void write_save_warning(int x, std::string_view warning) {
  if (warning.empty()) return;
  set_text_color(Colour::light_red);
  console::goto_xy(x, 14);
  console::write_line(warning);
}

void write_prompt(std::string_view question) { console::write_text(std::string(question) + "-/\\-: "); }

}  // namespace setup

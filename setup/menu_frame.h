// The frame every menu of setup is drawn in: a title underlined with
// tildes, one row per choice, and the menu prompt.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace setup {

// One row of a menu: the key's text ("1)") in white, the label in light
// cyan and, when there is one, the setting's value in white.
struct MenuRow {
  std::string key;
  std::string_view label;
  std::optional<std::string> value;
  bool empty_row_after;
};

// Clears the screen and draws the menu, and a save warning (empty for none)
// on row 14; the cursor ends after the prompt, in white for the answer.
void draw_menu(std::string_view title, std::span<const MenuRow> rows, std::string_view save_warning = {});

// The line that says a save would be refused, in light red from column x
// of row 14; nothing when warning is empty.
void write_save_warning(int x, std::string_view warning);

// Writes a question followed by the prompt mark "-/\-: ", in the current
// colour.
void write_prompt(std::string_view question);

}  // namespace setup

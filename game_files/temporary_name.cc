#include "game_files/temporary_name.h"

#include <random>

namespace game_files {
namespace {

constexpr std::string_view marker = ".vztmp-";
constexpr std::string_view letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::size_t random_letters = 10;

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool same_name(std::string_view a, std::string_view b, NameCase name_case) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const bool same = name_case == NameCase::exact ? a[i] == b[i] : ascii_lower(a[i]) == ascii_lower(b[i]);
    if (!same) return false;
  }
  return true;
}

std::string prefix_of(std::string_view final_name) {
  std::string prefix = ".";
  prefix.append(final_name).append(marker);
  return prefix;
}

}  // namespace

std::string new_temporary_name(std::string_view final_name) {
  std::random_device entropy;
  std::string name = prefix_of(final_name);
  for (std::size_t i = 0; i < random_letters; ++i) name += letters[entropy() % letters.size()];
  return name;
}

bool is_temporary_name(std::string_view name, std::string_view final_name, NameCase name_case) {
  const std::string prefix = prefix_of(final_name);
  return !final_name.empty() && name.size() == prefix.size() + random_letters &&
         same_name(name.substr(0, prefix.size()), prefix, name_case) &&
         name.substr(prefix.size()).find_first_not_of(letters) == std::string_view::npos;
}

}  // namespace game_files

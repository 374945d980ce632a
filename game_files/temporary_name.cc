/*
 * Makes and recognises temporary names from the same prefix, letters and length, so that each name
 * made here is also recognised here; after a change to any of them, files left under the former
 * form would stay.
 */
#include "game_files/temporary_name.h"

#include <random>

#include "game_files/ascii_case.h"

namespace game_files {
namespace {

constexpr std::string_view marker = ".vztmp-";
constexpr std::string_view letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::size_t random_letters = 10;

bool same_name(std::string_view a, std::string_view b, NameCase name_case) {
  return name_case == NameCase::exact ? a == b : same_without_case(a, b);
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
  // The length is compared first, so the later substr cannot start past the end: for "A.B" the
  // prefix ".A.B.vztmp-" has 11 characters, and only names of 21 go further.
  return !final_name.empty() && name.size() == prefix.size() + random_letters &&
         same_name(name.substr(0, prefix.size()), prefix, name_case) &&
         name.substr(prefix.size()).find_first_not_of(letters) == std::string_view::npos;
}

}  // namespace game_files

// The names of temporary files: which names are taken for one (and so may
// be removed as a killed run's), exactly and without regard to case, and
// the names new temporary files get.
#include "game_files/temporary_name.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace game_files {
namespace {

struct NameCaseRow {
  const char* name;
  const char* final_name;
  bool exact;   // taken for a temporary where case counts
  bool folded;  // and where it does not
  const char* why;
};

const NameCaseRow rows[] = {
    {".CONFIG10.VZ.vztmp-a1B2c3D4e5", "CONFIG10.VZ", true, true, "ours"},
    {".CONFIG10.VZ.vztmp-0000000000", "CONFIG10.VZ", true, true, "digits only"},
    {".VZBG10.TXT.vztmp-ZZZZZzzzzz", "VZBG10.TXT", true, true, "the bulletin's"},
    {".config10.vz.VZTMP-a1B2c3D4e5", "CONFIG10.VZ", false, true, "another case"},
    {".CONFIG10.VZ.backup", "CONFIG10.VZ", false, false, "the sysop's backup"},
    {".VZBG10.TXT.backup", "VZBG10.TXT", false, false, "the sysop's backup"},
    {".CONFIG10.VZ.OLD001", "CONFIG10.VZ", false, false, "an older version's form"},
    {".CONFIG10.VZ.a1B2c3", "CONFIG10.VZ", false, false, "an older version's form"},
    {".CONFIG10.VZ.vztmp-a1B2c3D4e", "CONFIG10.VZ", false, false, "nine letters"},
    {".CONFIG10.VZ.vztmp-a1B2c3D4e5f", "CONFIG10.VZ", false, false, "eleven letters"},
    {".CONFIG10.VZ.vztmp-a1B2c-D4e5", "CONFIG10.VZ", false, false, "a character no temporary has"},
    {".CONFIG10.VZ.vztmp-a1B2c3D4\xc3\xa9", "CONFIG10.VZ", false, false, "a letter beyond ASCII"},
    {".CONFIG10.VZ.vztmp_a1B2c3D4e5", "CONFIG10.VZ", false, false, "another marker"},
    {".CONFIG10.VZ.vztmpXa1B2c3D4e5", "CONFIG10.VZ", false, false, "another marker"},
    {".CONFIG10.VZ-vztmp-a1B2c3D4e5", "CONFIG10.VZ", false, false, "another separator"},
    {".CONFIG10.VZ.vztmp-a1B2c3D4e5.txt", "CONFIG10.VZ", false, false, "more after it"},
    {"CONFIG10.VZ.vztmp-a1B2c3D4e5", "CONFIG10.VZ", false, false, "no leading dot"},
    {"..CONFIG10.VZ.vztmp-a1B2c3D4e5", "CONFIG10.VZ", false, false, "two leading dots"},
    {"_CONFIG10.VZ.vztmp-a1B2c3D4e5", "CONFIG10.VZ", false, false, "another first character"},
    {".VZBG10.TXT.vztmp-a1B2c3D4e5", "CONFIG10.VZ", false, false, "another file's"},
    {".CONFIG10.VZX.vztmp-a1B2c3D4e", "CONFIG10.VZ", false, false, "a longer name, as long in all"},
    {".ZZ.vztmp-a1B2c3D4e5", "zz", false, true, "Z is z without regard to case"},
    {".A{.vztmp-a1B2c3D4e5", "a[", false, false, "[ and { are no letters"},
    {".GAME`.vztmp-a1B2c3D4e5", "GAME@", false, false, "@ and ` are no letters"},
    {"..vztmp-a1B2c3D4e5", "", false, false, "no final name"},
};

TEST(TemporaryName, OnlyTheExactFormIsATemporarysName) {
  for (const NameCaseRow& row : rows) {
    EXPECT_EQ(is_temporary_name(row.name, row.final_name, NameCase::exact), row.exact) << row.name << ": " << row.why;
    EXPECT_EQ(is_temporary_name(row.name, row.final_name, NameCase::ascii_folded), row.folded)
        << row.name << ": " << row.why;
  }
}

// Each character next to the ranges of letters and digits, in the random
// part, makes a name no temporary's.
TEST(TemporaryName, TheCharactersNextToEachRangeAreNoneOfTheLetters) {
  for (char c : std::string("/:@[`{\x7f ")) {
    const std::string name = std::string(".CONFIG10.VZ.vztmp-a1B2c3D4e") + c;
    EXPECT_FALSE(is_temporary_name(name, "CONFIG10.VZ", NameCase::exact)) << name;
    EXPECT_FALSE(is_temporary_name(name, "CONFIG10.VZ", NameCase::ascii_folded)) << name;
  }
}

// New names are of the form, for either file, and drawn anew each time
// from all the letters and digits.
TEST(TemporaryName, NewNamesAreOfTheFormAndDrawnAtRandom) {
  for (const char* final_name : {"CONFIG10.VZ", "VZBG10.TXT"}) {
    const std::string prefix = "." + std::string(final_name) + ".vztmp-";
    std::set<std::string> names;
    std::set<char> characters;
    for (int i = 0; i < 200; ++i) {
      const std::string name = new_temporary_name(final_name);
      ASSERT_EQ(name.size(), prefix.size() + 10) << name;
      ASSERT_EQ(name.substr(0, prefix.size()), prefix) << name;
      ASSERT_TRUE(is_temporary_name(name, final_name, NameCase::exact)) << name;
      names.insert(name);
      characters.insert(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end());
    }
    EXPECT_EQ(names.size(), 200u) << final_name;
    // 2,000 draws from 62 characters miss one about once in 10^12 runs.
    EXPECT_EQ(characters.size(), 62u) << final_name;
  }
}

}  // namespace
}  // namespace game_files

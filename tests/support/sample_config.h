// One sample configuration for the tests, with per-test changes, laid out by
// setup's own field table. Every field is distinct and the three passwords
// differ in length, so a value shown in the wrong row or a wrong mask shows.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "setup/config_file.h"
#include "tests/support/test_files.h"

namespace test_support {

// The sample as setup holds it.
setup::ConfigRecord sample_record();

// The record's fourteen lines in the file's order (setup::config_fields),
// without their line ends.
std::vector<std::string> config_lines_of(const setup::ConfigRecord& r);
// The record as CONFIG10.VZ holds it.
std::string config_file_of(const setup::ConfigRecord& r);

// The fourteen lines of the sample, without their line ends.
std::vector<std::string> sample_config_lines();

// The sample's file, with line i (from 0) replaced where a change names it.
std::string sample_config_file(const std::vector<std::pair<int, std::string>>& changes = {});

}  // namespace test_support

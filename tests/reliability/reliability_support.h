// Shared pieces of the reliability tests: the run-time error report, the
// configuration file read back, and the figures the tests print for
// tools/measure/reliability_figures.sh.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "setup/config_file.h"
#include "tests/support/child_run.h"
#include "tests/support/escaped.h"
#include "tests/support/sample_config.h"
#include "tests/support/test_files.h"

namespace reliability {

using Folder = test_support::TempFolder;
using test_support::entries_of;
using test_support::read_file;
using test_support::write_file;

using test_support::ChildOptions;
using test_support::ChildResult;
using test_support::describe;
using test_support::Output;
using test_support::reaped_children_cpu_seconds;
using test_support::run_child;

// The environment entries that load the fault shim into a program of this
// build with the given settings (see fault_shim.cc).
std::vector<std::string> shim_env(const std::string& settings);

// Problems with the folder's names: anything but the expected names (a
// temporary file left beside them, say). Empty when there are none.
std::string unexpected_entries(const std::string& folder, const std::vector<std::string>& expected);

// The number of the first "Runtime error NNN at 0000:0000." with its line
// end in text, or nullopt when there is none of that exact form.
std::optional<int> reported_error(std::string_view text);

// The configuration file's fourteen lines as setup holds them, laid out by
// its field table (setup::config_fields).
using Config = setup::ConfigRecord;
using test_support::config_file_of;
using test_support::sample_record;

// Parses a file as the program writes it: exactly fourteen CR LF lines, the
// last two plain decimal numbers. nullopt for anything else.
std::optional<Config> parse_saved_config(std::string_view bytes);

using test_support::escaped;

// Figures for the summary script: prints "[figure] name value" on standard
// output. The script adds up the values of each name over all tests.
void figure(const std::string& name, long long value);

}  // namespace reliability

#pragma once

#include <filesystem>
#include <set>
#include <string>

namespace veltrane::testing {

// A path in the temporary folder, "<pid>_<name>", for a file or folder that
// the running test writes: whatever is there is removed when the test ends,
// however it ends. Called outside a test (while tests are listed), the path is
// removed at the end of the next test.
std::filesystem::path test_temp_path(const std::string& name);

// The names of the entries of a folder, for a test of what a run wrote there.
std::set<std::string> folder_entries(const std::filesystem::path& folder);

}  // namespace veltrane::testing

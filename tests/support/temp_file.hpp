#pragma once

#include <filesystem>
#include <string>

namespace veltrane::testing {

// A path in the temporary folder, "<pid>_<name>", for a file or folder that
// the running test writes: whatever is there is removed when the test ends,
// however it ends. Called outside a test (while tests are listed), the path is
// removed at the end of the next test.
std::filesystem::path test_temp_path(const std::string& name);

}  // namespace veltrane::testing

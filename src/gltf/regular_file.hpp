#pragma once

// Reading a file that outside input names. A FIFO, a device or a directory
// must neither stall nor exhaust the program, so the file is opened without
// blocking, checked on the open descriptor to be a regular file small enough
// to hold, and read for exactly the size it had when it was checked.

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "core/error.hpp"

namespace veltrane::gltf {

// The program uploads at most 2 GiB in all, and the image decoder takes an
// int length, so a file of 2 GiB itself is one byte too long.
inline constexpr std::uint64_t MAX_FILE_BYTES = std::numeric_limits<int>::max();

// The bytes of the regular file at `path`; the error names the path and why
// it is not read.
Result<std::vector<unsigned char>> read_regular_file(const std::string& path);

}  // namespace veltrane::gltf

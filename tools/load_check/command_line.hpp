#pragma once

// The load_check command line, read in one place: each number whole and in
// its range, a refusal naming the argument, its value and what is accepted.

#include <cstdint>
#include <string>
#include <vector>

#include "load_check/bounded_worker.hpp"

namespace veltrane::tools {

inline constexpr const char* LOAD_CHECK_USAGE =
    "usage: load_check FILE | load_check --serve TIME_LIMIT_MS ADDRESS_SPACE_MB [WARM_UP_FILE...]";

// The time limit is a poll timeout in milliseconds, an int.
inline constexpr std::uint64_t MAX_TIME_LIMIT_MS = 2'147'483'647;
// The address space in bytes (the MiB shifted by 20) fits 64 bits.
inline constexpr std::uint64_t MAX_ADDRESS_SPACE_MB = (std::uint64_t{1} << 44) - 1;

struct LoadCheckCommand {
  // Help: print the usage and end with 0. Usage: `error` says what is wrong.
  enum class Kind { CheckFile, Serve, Help, Usage } kind = Kind::Usage;
  std::string file;                  // CheckFile
  ChildLimits limits;                // Serve
  std::vector<std::string> warm_up;  // Serve
  std::string error;                 // Usage: empty when only the shape of the line is wrong
};

// The arguments after the program's name. A lone argument that begins with
// "-" is an option, never a file: "--help", or a usage error.
LoadCheckCommand parse_command_line(const std::vector<std::string>& arguments);

}  // namespace veltrane::tools

#pragma once

// Runs a piece of work in a forked child bounded in time and address space,
// collecting what it writes to its standard output and error streams.

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>

namespace veltrane::tools {

struct ChildLimits {
  std::chrono::milliseconds time{60'000};
  std::size_t address_space_bytes = 0;  // RLIMIT_AS of the child; 0 leaves it
};

struct ChildEnd {
  enum class Kind { Exited, Signalled, TimedOut } kind = Kind::Exited;
  int code = 0;  // exit status or signal number
  std::string out;
  std::string err;
};

// Forks; the child sets its limits, points its output streams at pipes and
// runs `work`, which must end the process (exec or _exit); returning from it
// ends the child with status 127. The parent must have no other threads.
ChildEnd run_bounded(const std::function<void()>& work, const ChildLimits& limits);

}  // namespace veltrane::tools

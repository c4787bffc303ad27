#pragma once

#include "core/error.hpp"

namespace veltrane {

// The demo routine: logger, window, assembly, frame loop and shutdown.
Result<void> run();

// The program entry's work: runs `run`, reports an error or a fatal stop on the
// error stream and gives the exit status.
int run_main();

}  // namespace veltrane

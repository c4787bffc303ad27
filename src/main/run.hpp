#pragma once

#include <exception>

#include "core/error.hpp"

namespace veltrane {

// The demo routine: logger, window, assembly, frame loop and shutdown.
Result<void> run();

// The error main reports for an exception that ended `run`: "catch unwind
// failed" above the fatal stop's message or a standard exception's what()
// text, or above "Sorry, unknown payload type" when it carries no text.
Error unwind_error(std::exception_ptr exception);

// The program entry's work: runs `run`, reports an error or a fatal stop on the
// error stream and gives the exit status.
int run_main();

}  // namespace veltrane

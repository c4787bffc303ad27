#pragma once

#include <optional>
#include <source_location>
#include <string>

#include <spdlog/fwd.h>

namespace veltrane {

// A state that must not occur. Raised by fatal(), caught only by main, which
// reports it as "catch unwind failed" and exits with status 1.
class FatalStop {
 public:
  explicit FatalStop(std::optional<std::string> message) : message_(std::move(message)) {}
  const std::optional<std::string>& message() const { return message_; }

 private:
  std::optional<std::string> message_;
};

// Writes the report of the stop (thread, message, source location) to the
// error stream and raises FatalStop.
[[noreturn]] void fatal(std::string message,
                        std::source_location where = std::source_location::current());

// Logs the message at Error on `logger`, then stops as fatal() does: for the
// stops the log must show too (a refused scene file, a broken object tree).
[[noreturn]] void reject(spdlog::logger& logger, std::string message,
                         std::source_location where = std::source_location::current());

// Checks a condition that must hold; a false one is a fatal stop.
inline void ensure(bool condition, const char* message,
                   std::source_location where = std::source_location::current()) {
  if (!condition) fatal(message, where);
}

}  // namespace veltrane

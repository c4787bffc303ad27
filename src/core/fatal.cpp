/*
 * Reports an unrecoverable stop on the error stream, through a logger first for reject(), and
 * unwinds with FatalStop.
 */
#include "core/fatal.hpp"

#include <fmt/format.h>

#include <cstdio>

#include "core/log.hpp"

namespace veltrane {

void fatal(std::string message, std::source_location where) {
  const auto thread = logging::thread_number();
  // Thread number 1 is printed as 'main'.
  fmt::print(stderr, "thread {} stopped at '{}', {}:{}:{}\n",
             thread == 1 ? std::string("'main'") : fmt::format("#{}", thread), message,
             where.file_name(), where.line(), where.column());
  // Flushed before the throw, so the report is written whatever the unwinding does next.
  std::fflush(stderr);
  throw FatalStop(std::move(message));
}

void reject(spdlog::logger& logger, std::string message, std::source_location where) {
  logger.log(spdlog::source_loc{where.file_name(), static_cast<int>(where.line()), where.function_name()},
             spdlog::level::err, message);
  fatal(std::move(message), where);
}

}  // namespace veltrane

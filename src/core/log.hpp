#pragma once

#include <spdlog/formatter.h>
#include <spdlog/sinks/sink.h>
#include <spdlog/spdlog.h>

#include <memory>
#include <string_view>

namespace veltrane::logging {

// The terminal logger of the whole process: Debug filter, Error lines to the
// error stream, the rest to the standard output, the level tag coloured on
// colour terminals. Returns false when it was installed already.
bool install();

// The logger of one module, named by its path ("veltrane::render::pipeline").
// Loggers share one sink, so they can be used before install().
std::shared_ptr<spdlog::logger> get(std::string_view target);

// Number of the calling thread in log lines: the first thread that logs or
// installs the logger is 1, later threads count up.
unsigned thread_number();

// The line layout: "[%F %T%.3f%z] [LEVEL] (thread) target: [file:line] message".
class LineFormatter final : public spdlog::formatter {
 public:
  void format(const spdlog::details::log_msg& msg, spdlog::memory_buf_t& dest) override;
  std::unique_ptr<spdlog::formatter> clone() const override;
};

// Adds a sink that every logger writes to (tests capture lines with it).
void add_sink(std::shared_ptr<spdlog::sinks::sink> sink);
void remove_sink(const std::shared_ptr<spdlog::sinks::sink>& sink);

}  // namespace veltrane::logging

#define VLOG_TRACE(logger, ...) SPDLOG_LOGGER_TRACE(logger, __VA_ARGS__)
#define VLOG_DEBUG(logger, ...) SPDLOG_LOGGER_DEBUG(logger, __VA_ARGS__)
#define VLOG_INFO(logger, ...) SPDLOG_LOGGER_INFO(logger, __VA_ARGS__)
#define VLOG_WARN(logger, ...) SPDLOG_LOGGER_WARN(logger, __VA_ARGS__)
#define VLOG_ERROR(logger, ...) SPDLOG_LOGGER_ERROR(logger, __VA_ARGS__)

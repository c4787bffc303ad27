#pragma once

#include <spdlog/sinks/base_sink.h>

#include <initializer_list>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/log.hpp"

namespace veltrane::testing {

// Collects every formatted log line (with its level) while alive.
class LogCapture {
 public:
  struct Line {
    spdlog::level::level_enum level;
    std::string logger;
    std::string message;  // the message alone
    std::string text;     // the whole formatted line, without line end
  };

  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<Line> lines() const;
  std::vector<std::string> messages() const;
  bool contains(const std::string& message) const;

 private:
  class Sink;
  std::shared_ptr<Sink> sink_;
};

// Sets the level of the loggers of these modules while alive, then gives each
// back the level it had: loggers live as long as the process.
class LogLevel {
 public:
  LogLevel(std::initializer_list<std::string_view> targets, spdlog::level::level_enum level);
  ~LogLevel();
  LogLevel(const LogLevel&) = delete;
  LogLevel& operator=(const LogLevel&) = delete;

 private:
  std::vector<std::pair<std::shared_ptr<spdlog::logger>, spdlog::level::level_enum>> previous_;
};

}  // namespace veltrane::testing

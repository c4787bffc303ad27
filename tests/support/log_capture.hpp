#pragma once

#include <spdlog/sinks/base_sink.h>

#include <memory>
#include <mutex>
#include <string>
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

}  // namespace veltrane::testing

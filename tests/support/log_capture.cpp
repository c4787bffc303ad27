/*
 * Captures log output through a sink that LogCapture adds to the logging module for its lifetime,
 * and lets tests raise or lower module loggers' levels for a scope. The sink stores each message
 * with its level, logger name and formatted text.
 */
#include "support/log_capture.hpp"

#include <algorithm>

namespace veltrane::testing {

class LogCapture::Sink final : public spdlog::sinks::base_sink<std::mutex> {
 public:
  std::vector<Line> lines;

 protected:
  void sink_it_(const spdlog::details::log_msg& msg) override {
    spdlog::memory_buf_t buf;
    formatter_->format(msg, buf);
    std::string text(buf.data(), buf.size());
    // Formatted lines end with a line end; dropping one lets tests compare the whole line.
    if (!text.empty() && text.back() == '\n') text.pop_back();
    lines.push_back({msg.level, std::string(msg.logger_name.data(), msg.logger_name.size()),
                     std::string(msg.payload.data(), msg.payload.size()), std::move(text)});
  }
  void flush_() override {}
};

LogCapture::LogCapture() : sink_(std::make_shared<Sink>()) { logging::add_sink(sink_); }
LogCapture::~LogCapture() { logging::remove_sink(sink_); }

// Returns a copy, so later log lines do not change what a caller holds.
std::vector<LogCapture::Line> LogCapture::lines() const { return sink_->lines; }

std::vector<std::string> LogCapture::messages() const {
  std::vector<std::string> out;
  for (const auto& line : sink_->lines) out.push_back(line.message);
  return out;
}

bool LogCapture::contains(const std::string& message) const {
  // Compares whole messages only: "ready" does not match "ready now".
  const auto all = messages();
  return std::find(all.begin(), all.end(), message) != all.end();
}

LogLevel::LogLevel(std::initializer_list<std::string_view> targets, spdlog::level::level_enum level) {
  for (const auto target : targets) {
    auto logger = logging::get(target);
    // The old level is kept before changing it, so the destructor can give it back.
    previous_.emplace_back(logger, logger->level());
    logger->set_level(level);
  }
}

LogLevel::~LogLevel() {
  for (const auto& [logger, level] : previous_) logger->set_level(level);
}

}  // namespace veltrane::testing

/*
 * Sets up the process's logging: every named logger writes to one distributing sink, built on
 * first use, which holds a terminal sink plus any sinks added later. LineFormatter lays out each
 * line and records where the level tag sits, so the terminal sink can colour only that tag.
 * Threads are numbered on their first request, and install() takes a number for its caller before
 * reporting whether it ran already.
 */
#include "core/log.hpp"

#include <spdlog/details/os.h>
#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/dist_sink.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <ctime>
#include <mutex>

namespace veltrane::logging {

namespace {

// Every level from err upward prints as ERROR.
constexpr std::string_view level_name(spdlog::level::level_enum level) {
  switch (level) {
    case spdlog::level::trace: return "TRACE";
    case spdlog::level::debug: return "DEBUG";
    case spdlog::level::info: return "INFO";
    case spdlog::level::warn: return "WARN";
    default: return "ERROR";
  }
}

constexpr std::string_view level_colour(spdlog::level::level_enum level) {
  switch (level) {
    case spdlog::level::trace: return "\033[37m";
    case spdlog::level::debug: return "\033[36m";
    case spdlog::level::info: return "\033[34m";
    case spdlog::level::warn: return "\033[33m";
    default: return "\033[31m";
  }
}

bool is_error(spdlog::level::level_enum level) { return level >= spdlog::level::err; }

// Error lines go to stderr, the others to stdout; only the level tag is
// coloured, and only when the stream is a colour terminal.
class TerminalSink final : public spdlog::sinks::base_sink<std::mutex> {
 public:
  // Whether to colour is settled once per stream, here, not per line.
  TerminalSink()
      : stdout_colour_(spdlog::details::os::in_terminal(stdout) &&
                       spdlog::details::os::is_color_terminal()),
        stderr_colour_(spdlog::details::os::in_terminal(stderr) &&
                       spdlog::details::os::is_color_terminal()) {
    set_formatter(std::make_unique<LineFormatter>());
  }

 protected:
  void sink_it_(const spdlog::details::log_msg& msg) override {
    spdlog::memory_buf_t line;
    formatter_->format(msg, line);
    const bool err = is_error(msg.level);
    std::FILE* stream = err ? stderr : stdout;
    const bool colour = err ? stderr_colour_ : stdout_colour_;
    // Without a recorded tag range, as from a formatter that sets none, the line is written
    // unchanged.
    if (colour && msg.color_range_end > msg.color_range_start) {
      const auto colour_code = level_colour(msg.level);
      // The line is written in five pieces: bytes before the tag, the colour code, the tag, the
      // reset sequence, then the rest.
      std::fwrite(line.data(), 1, msg.color_range_start, stream);
      std::fwrite(colour_code.data(), 1, colour_code.size(), stream);
      std::fwrite(line.data() + msg.color_range_start, 1,
                  msg.color_range_end - msg.color_range_start, stream);
      std::fwrite("\033[0m", 1, 4, stream);
      std::fwrite(line.data() + msg.color_range_end, 1, line.size() - msg.color_range_end,
                  stream);
    } else {
      std::fwrite(line.data(), 1, line.size(), stream);
    }
    // Flushing each line keeps lines split between stdout and stderr in the order they were
    // logged.
    std::fflush(stream);
  }
  void flush_() override {
    std::fflush(stdout);
    std::fflush(stderr);
  }

 private:
  bool stdout_colour_;
  bool stderr_colour_;
};

std::shared_ptr<spdlog::sinks::dist_sink_mt> shared_sink() {
  // A function-local static is built once, even under concurrent first calls, so all loggers and
  // add_sink reach the same sink.
  static const auto sink = [] {
    auto dist = std::make_shared<spdlog::sinks::dist_sink_mt>();
    dist->add_sink(std::make_shared<TerminalSink>());
    return dist;
  }();
  return sink;
}

std::atomic<unsigned> next_thread_number{1};
std::atomic<bool> installed{false};

}  // namespace

unsigned thread_number() {
  // Initialised on each thread's first call only, so a thread takes the next counter value once
  // and keeps it.
  thread_local const unsigned number = next_thread_number.fetch_add(1);
  return number;
}

bool install() {
  // Taking a number first makes the installing thread number 1 when no thread has asked for a
  // number before.
  thread_number();
  return !installed.exchange(true);
}

std::shared_ptr<spdlog::logger> get(std::string_view target) {
  // One lock over lookup and registration keeps two threads asking for a new target from both
  // registering the same name.
  static std::mutex mutex;
  std::lock_guard lock(mutex);
  const std::string name(target);
  if (auto existing = spdlog::get(name)) return existing;
  auto logger = std::make_shared<spdlog::logger>(name, shared_sink());
  logger->set_level(spdlog::level::debug);
  logger->flush_on(spdlog::level::err);
  spdlog::register_logger(logger);
  return logger;
}

void add_sink(std::shared_ptr<spdlog::sinks::sink> sink) {
  sink->set_formatter(std::make_unique<LineFormatter>());
  shared_sink()->add_sink(std::move(sink));
}

void remove_sink(const std::shared_ptr<spdlog::sinks::sink>& sink) {
  shared_sink()->remove_sink(sink);
}

void LineFormatter::format(const spdlog::details::log_msg& msg, spdlog::memory_buf_t& dest) {
  const auto time = spdlog::log_clock::to_time_t(msg.time);
  std::tm local{};
  localtime_r(&time, &local);
  // Milliseconds within the second: a time 12345 ms past the epoch gives 345, printed as three
  // digits.
  const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(
                          msg.time.time_since_epoch())
                          .count() %
                      1000;
  char stamp[64];
  char zone[16];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
  std::strftime(zone, sizeof zone, "%z", &local);
  fmt::format_to(std::back_inserter(dest), "[{}.{:03}{}] [", stamp, millis, zone);
  // The tag's byte range is stored on the message for TerminalSink to colour.
  msg.color_range_start = dest.size();
  const auto name = level_name(msg.level);
  dest.append(name.data(), name.data() + name.size());
  msg.color_range_end = dest.size();
  dest.push_back(']');
  dest.push_back(' ');
  if (msg.level <= spdlog::level::debug) {
    fmt::format_to(std::back_inserter(dest), "({}) {}: ", thread_number(), msg.logger_name);
    if (msg.level == spdlog::level::trace && !msg.source.empty())
      fmt::format_to(std::back_inserter(dest), "[{}:{}] ", msg.source.filename, msg.source.line);
  }
  dest.append(msg.payload.data(), msg.payload.data() + msg.payload.size());
  dest.push_back('\n');
}

std::unique_ptr<spdlog::formatter> LineFormatter::clone() const {
  return std::make_unique<LineFormatter>();
}

}  // namespace veltrane::logging

/*
 * Builds the lines that a benchmark's results file opens with: the processor model, read from
 * /proc/cpuinfo, the hardware thread count, the LP_NUM_THREADS setting and the OpenGL renderer,
 * plus the load averages from /proc/loadavg. It also tunes malloc so that freed memory stays with
 * the process instead of going back to the system.
 */
#include "support/machine.hpp"

#include <fmt/format.h>
#include <malloc.h>

#include <cstdlib>
#include <fstream>
#include <thread>

#include "gl/gl.hpp"

namespace veltrane::bench {

namespace {

std::string processor_model() {
  std::ifstream cpuinfo("/proc/cpuinfo");
  std::string line;
  while (std::getline(cpuinfo, line)) {
    if (!line.starts_with("model name")) continue;
    const auto colon = line.find(':');
    // Skips the spaces after the colon, so "model name : X" yields "X". Without a model line, the
    // fallback text is returned.
    if (colon != std::string::npos) return line.substr(line.find_first_not_of(' ', colon + 1));
  }
  return "unknown processor";
}

}  // namespace

void keep_freed_memory() {
  // The values are 256 MiB of top pad, a 512 MiB trim threshold and a 256 MiB mmap threshold. The
  // heap grows in large steps, rarely shrinks, and serves blocks under 256 MiB itself.
  mallopt(M_TOP_PAD, 256 << 20);
  mallopt(M_TRIM_THRESHOLD, 512 << 20);
  mallopt(M_MMAP_THRESHOLD, 256 << 20);
}

std::string machine_line(Context context) {
  const std::string processor =
      fmt::format("{}, {} hardware threads", processor_model(), std::thread::hardware_concurrency());
  if (context == Context::None) return processor + ", no OpenGL context";
  const char* threads = std::getenv("LP_NUM_THREADS");
  return fmt::format("{}, LP_NUM_THREADS={}, renderer {}", processor, threads ? threads : "unset",
                     reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
}

std::string load_average() {
  std::ifstream loadavg("/proc/loadavg");
  std::string one, five, fifteen;
  loadavg >> one >> five >> fifteen;
  return fmt::format("{} {} {}", one, five, fifteen);
}

std::string machine_and_load_lines(const std::string& load_before, Context context) {
  return fmt::format("Machine: {}.\nLoad average (1, 5, 15 min): {} before the run, {} after it.\n\n",
                     machine_line(context), load_before, load_average());
}

}  // namespace veltrane::bench

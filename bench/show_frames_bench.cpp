// The whole show, timed frame by frame: the program's own assembly and frame
// loop, with glFinish after every swap so that a frame's time is the time the
// software rasteriser really spent on it. Run from the folder that holds
// res/models/final/final.glb (build/assets); bench/show_bench.sh and
// bench/soak_bench.sh drive it, see bench/show_README.md.
//
//   show_frames_bench [--seconds S] [--frames N] [--frames-out FILE]
//                     [--trace-allocations-after F]
//
// Stops after S seconds of show time or N frames, whichever comes first
// (0 = no limit; the defaults run 66 s, past the end of the show). Every frame
// is appended to FILE as it finishes, so a run cut short still leaves its
// frames: "index show_s frame_ms steps gl_errors vm_rss_kb program_allocations
// driver_allocations". The summary goes to the standard output as
// "bench: key=value" lines. A counting operator new counts the heap
// allocations of every frame, the program's apart from the driver's; with
// --trace-allocations-after F, the call stack of each allocation the program
// makes after frame F goes to the error stream.
#include <fmt/format.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

#include "application/application.hpp"
#include "core/fatal.hpp"
#include "core/log.hpp"
#include "gl/gl.hpp"
#include "main/demo.hpp"
#include "main/step_accumulator.hpp"
#include "support/allocations.hpp"

namespace {

using namespace veltrane;
using Clock = std::chrono::steady_clock;

void enter_driver(const char*, GLADapiproc, int, ...) { bench::enter_driver(); }
void leave_driver(void*, const char*, GLADapiproc, int, ...) { bench::leave_driver(); }

// Wraps every OpenGL entry point again (the program's loader unwraps them)
// with callbacks that only mark the driver's time; they query nothing.
void mark_driver_calls() {
  gladSetGLPreCallback(enter_driver);
  gladSetGLPostCallback(leave_driver);
  gladInstallGLDebug();
}

// Frames that may allocate: the first draws of every pass, and what the
// program sets up once the loop runs.
constexpr long ALLOCATING_FRAMES = 3;

struct Options {
  double seconds = 66.0;
  long frames = 0;
  std::string frames_out;
  long trace_allocations_after = -1;  // no tracing
};

std::optional<Options> parse_options(int argc, char** argv) {
  Options options;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string_view flag = argv[i];
    if (flag == "--seconds") {
      options.seconds = std::atof(argv[i + 1]);
    } else if (flag == "--frames") {
      options.frames = std::atol(argv[i + 1]);
    } else if (flag == "--frames-out") {
      options.frames_out = argv[i + 1];
    } else if (flag == "--trace-allocations-after") {
      options.trace_allocations_after = std::atol(argv[i + 1]);
    } else {
      return std::nullopt;
    }
  }
  if (argc % 2 == 0) return std::nullopt;
  return options;
}

// Seconds since this process started: the kernel's start stamp and
// CLOCK_BOOTTIME share one origin (start stamps have clock-tick resolution).
double seconds_since_process_start() {
  std::ifstream stat("/proc/self/stat");
  std::string line;
  std::getline(stat, line);
  // The command name may hold spaces; the fields after it are plain numbers.
  std::istringstream fields(line.substr(line.rfind(')') + 2));
  std::string field;
  for (int i = 3; i < 22; ++i) fields >> field;  // field 22 is the start time
  unsigned long long start_ticks = 0;
  fields >> start_ticks;
  timespec now{};
  clock_gettime(CLOCK_BOOTTIME, &now);
  return now.tv_sec + now.tv_nsec * 1e-9 - static_cast<double>(start_ticks) / sysconf(_SC_CLK_TCK);
}

// A "VmRSS"/"VmHWM" figure of this process in KiB (0 when missing).
long status_kib(std::string_view key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with(key) && line.size() > key.size() && line[key.size()] == ':')
      return std::atol(line.c_str() + key.size() + 1);
  }
  return 0;
}

double millis(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Drains every error flag the driver has raised since the last call.
long take_gl_errors() {
  long count = 0;
  while (glGetError() != GL_NO_ERROR) ++count;
  return count;
}

Result<void> run(const Options& options) {
  logging::install();
  auto app = Application::create(DEMO_WIDTH, DEMO_HEIGHT);
  mark_driver_calls();
  auto demo = VEL_TRY(Demo::assemble(app));
  const double to_loop = seconds_since_process_start();
  fmt::print("bench: startup_to_loop_s={:.3f}\n", to_loop);

  std::FILE* frames_out = nullptr;
  if (!options.frames_out.empty()) {
    frames_out = std::fopen(options.frames_out.c_str(), "w");
    ensure(frames_out != nullptr, "cannot write the frames file");
  }

  // The program's own loop (main/run.cpp), plus a glFinish and a clock read
  // after every swap.
  const Instant start = Clock::now();
  StepAccumulator accumulator;
  std::uint32_t last_width = DEMO_WIDTH;
  std::uint32_t last_height = DEMO_HEIGHT;
  Instant previous = start;
  Instant frame_begin = start;
  long frames = 0;
  long total_steps = 0;
  long gl_errors = take_gl_errors();  // errors of the assembly count too
  long late_program_allocations = 0;  // after the allocating frames
  long late_allocating_frames = 0;
  long late_driver_allocations = 0;
  bench::trace_program_allocations(options.trace_allocations_after == 0);
  long program_before = bench::program_allocations();
  long driver_before = bench::driver_allocations();
  while (!app.should_close()) {
    app.handle_events();
    if (app.framebuffer_width() != last_width || app.framebuffer_height() != last_height) {
      last_width = app.framebuffer_width();
      last_height = app.framebuffer_height();
      demo.resize(last_width, last_height);
    }
    const Instant now = Clock::now();
    const Duration elapsed = elapsed_between(start, now);
    const Duration frame_time = elapsed_between(previous, now);
    accumulator.add(frame_time);
    long steps = 0;
    while (accumulator.take_step()) {
      VEL_TRY(demo.fixed_step(elapsed));
      ++steps;
    }
    demo.draw(elapsed, frame_time);
    bench::enter_driver();
    app.swap_buffers();
    bench::leave_driver();
    glFinish();
    const Instant frame_end = Clock::now();
    // The frame's own allocations, before the bench's bookkeeping below.
    const long program_made = bench::program_allocations() - program_before;
    const long driver_made = bench::driver_allocations() - driver_before;
    bench::trace_program_allocations(false);
    previous = now;

    ++frames;
    total_steps += steps;
    const long errors = take_gl_errors();
    gl_errors += errors;
    if (frames > ALLOCATING_FRAMES) {
      late_program_allocations += program_made;
      late_allocating_frames += program_made > 0 ? 1 : 0;
      late_driver_allocations += driver_made;
    }
    if (frames == 1) fmt::print("bench: startup_to_first_swap_s={:.3f}\n", seconds_since_process_start());
    const double show_s = std::chrono::duration<double>(frame_end - start).count();
    if (frames_out) {
      fmt::print(frames_out, "{} {:.3f} {:.3f} {} {} {} {} {}\n", frames, show_s, millis(frame_end - frame_begin),
                 steps, errors, status_kib("VmRSS"), program_made, driver_made);
      std::fflush(frames_out);
    }
    frame_begin = frame_end;
    program_before = bench::program_allocations();
    driver_before = bench::driver_allocations();
    bench::trace_program_allocations(options.trace_allocations_after >= 0 &&
                                     frames >= options.trace_allocations_after);
    if (options.frames > 0 && frames >= options.frames) break;
    if (options.seconds > 0 && show_s >= options.seconds) break;
  }
  bench::trace_program_allocations(false);
  if (frames_out) std::fclose(frames_out);
  fmt::print("bench: frames={}\nbench: fixed_steps={}\nbench: gl_errors={}\nbench: vm_hwm_kib={}\n", frames,
             total_steps, gl_errors, status_kib("VmHWM"));
  fmt::print("bench: allocating_frames={}\nbench: late_program_allocations={}\nbench: late_allocating_frames={}\n"
             "bench: late_driver_allocations={}\n",
             ALLOCATING_FRAMES, late_program_allocations, late_allocating_frames, late_driver_allocations);
  std::fflush(stdout);
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  // The scripts read the summary while the run goes on.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  const auto options = parse_options(argc, argv);
  if (!options) {
    std::fprintf(stderr, "usage: %s [--seconds S] [--frames N] [--frames-out FILE] [--trace-allocations-after F]\n",
                 argv[0]);
    return 2;
  }
  try {
    if (auto result = run(*options); !result) {
      std::fprintf(stderr, "Error: %s\n", result.error().report().c_str());
      return 1;
    }
  } catch (const FatalStop& stop) {
    std::fprintf(stderr, "Error: %s\n", stop.message().value_or("fatal stop").c_str());
    return 1;
  }
  return 0;
}

// The whole show, timed frame by frame: the program's own assembly and frame
// loop, run as main/run.cpp runs it (the same ShownDemo, show clock and frame
// shots), with glFinish after every swap so that a frame's time is the time
// the software rasteriser really spent on it. Run from the folder that holds
// res/models/final/final.glb (build/assets); bench/show_bench.sh and
// bench/soak_bench.sh drive it, see bench/show_README.md.
//
//   show_frames_bench [--seconds S] [--frames N] [--frames-out FILE]
//                     [--trace-allocations-after F]
//
// The show plays by the program's clock: the wall clock from the loop's
// start, or a fixed time per frame with VELTRANE_FRAME_TIME; VELTRANE_SHOTS
// and VELTRANE_SHOTS_DIR take frame shots as in the program. The run stops
// after the first frame that draws S seconds of show time or more, after N
// frames, or when the window closes, whichever comes first (0 = no limit;
// the defaults run 66 s, past the end of the show). Every frame is appended
// to FILE as it finishes, so a run cut short still leaves its frames: "index
// show_s frame_ms steps gl_errors vm_rss_kb program_allocations
// driver_allocations". show_s is the show time the frame drew, by the show's
// clock (without VELTRANE_FRAME_TIME, the wall time from the loop's start to
// the frame's start, after its events); frame_ms is wall time, from the end of
// the frame before (swap, then glFinish; for the first frame, the moment
// before the loop) to the end of this one. The summary goes to the standard
// output as "bench: key=value" lines. A counting operator new counts the heap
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
#include <utility>

#include "application/application.hpp"
#include "core/fatal.hpp"
#include "core/log.hpp"
#include "gl/gl.hpp"
#include "main/demo.hpp"
#include "main/frame_loop.hpp"
#include "main/frame_shots.hpp"
#include "main/show_clock.hpp"
#include "main/shown_demo.hpp"
#include "support/allocations.hpp"
#include "support/timing.hpp"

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

// Drains every error flag the driver has raised since the last call.
long take_gl_errors() {
  long count = 0;
  while (glGetError() != GL_NO_ERROR) ++count;
  return count;
}

double seconds(Duration d) { return static_cast<double>(d.secs) + d.nanos / 1e9; }

// The show as the benchmark's loop drives it: the program's, counting the
// fixed steps of the frame under way and keeping the show time it draws.
struct CountedShow {
  ShownDemo& shown;
  long steps = 0;  // taken by the frame's swap
  Duration drawn_at;

  void resize(std::uint32_t width, std::uint32_t height) { shown.resize(width, height); }
  Result<void> fixed_step(Duration elapsed) {
    ++steps;
    return shown.fixed_step(elapsed);
  }
  void draw(Duration elapsed, Duration frame_time) {
    drawn_at = elapsed;
    shown.draw(elapsed, frame_time);
  }
};

// The window as the benchmark's loop drives it: each swap is marked as the
// driver's and followed by glFinish, then the frame is measured and written
// to the frames file. The run's limits close it as the window's own flag does.
class TimedWindow {
 public:
  TimedWindow(Application& app, CountedShow& show, const Options& options, std::FILE* frames_out)
      : app_(app), show_(show), options_(options), frames_out_(frames_out) {
    bench::trace_program_allocations(options.trace_allocations_after == 0);
  }

  bool should_close() const { return limit_reached_ || app_.should_close(); }
  void handle_events() { app_.handle_events(); }
  std::uint32_t framebuffer_width() const { return app_.framebuffer_width(); }
  std::uint32_t framebuffer_height() const { return app_.framebuffer_height(); }
  void swap_buffers();

  void print_summary() const;

 private:
  Application& app_;
  CountedShow& show_;
  const Options& options_;
  std::FILE* frames_out_;
  bool limit_reached_ = false;
  Clock::time_point frame_begin_ = Clock::now();  // the end of the frame before
  long frames_ = 0;
  long total_steps_ = 0;
  long gl_errors_ = take_gl_errors();  // errors of the assembly count too
  long late_program_allocations_ = 0;  // after the allocating frames
  long late_allocating_frames_ = 0;
  long late_driver_allocations_ = 0;
  long program_before_ = bench::program_allocations();
  long driver_before_ = bench::driver_allocations();
};

void TimedWindow::swap_buffers() {
  bench::enter_driver();
  app_.swap_buffers();
  bench::leave_driver();
  glFinish();
  const auto frame_end = Clock::now();
  // The frame's own allocations, before the bench's bookkeeping below.
  const long program_made = bench::program_allocations() - program_before_;
  const long driver_made = bench::driver_allocations() - driver_before_;
  bench::trace_program_allocations(false);

  ++frames_;
  const long steps = std::exchange(show_.steps, 0);
  total_steps_ += steps;
  const long errors = take_gl_errors();
  gl_errors_ += errors;
  if (frames_ > ALLOCATING_FRAMES) {
    late_program_allocations_ += program_made;
    late_allocating_frames_ += program_made > 0 ? 1 : 0;
    late_driver_allocations_ += driver_made;
  }
  if (frames_ == 1) fmt::print("bench: startup_to_first_swap_s={:.3f}\n", seconds_since_process_start());
  const double show_s = seconds(show_.drawn_at);
  if (frames_out_) {
    fmt::print(frames_out_, "{} {:.3f} {:.3f} {} {} {} {} {}\n", frames_, show_s,
               bench::milliseconds(frame_end - frame_begin_), steps, errors, status_kib("VmRSS"), program_made,
               driver_made);
    std::fflush(frames_out_);
  }
  frame_begin_ = frame_end;
  program_before_ = bench::program_allocations();
  driver_before_ = bench::driver_allocations();
  bench::trace_program_allocations(options_.trace_allocations_after >= 0 &&
                                   frames_ >= options_.trace_allocations_after);
  limit_reached_ = (options_.frames > 0 && frames_ >= options_.frames) ||
                   (options_.seconds > 0 && show_s >= options_.seconds);
}

void TimedWindow::print_summary() const {
  fmt::print("bench: frames={}\nbench: fixed_steps={}\nbench: gl_errors={}\nbench: vm_hwm_kib={}\n", frames_,
             total_steps_, gl_errors_, status_kib("VmHWM"));
  fmt::print("bench: allocating_frames={}\nbench: late_program_allocations={}\nbench: late_allocating_frames={}\n"
             "bench: late_driver_allocations={}\n",
             ALLOCATING_FRAMES, late_program_allocations_, late_allocating_frames_, late_driver_allocations_);
  std::fflush(stdout);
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

  ShownDemo shown{demo, app, FrameShots::from_environment()};
  CountedShow show{shown};
  TimedWindow window(app, show, options, frames_out);
  VEL_TRY(run_frame_loop(window, show, ShowClock::from_environment(), DEMO_WIDTH, DEMO_HEIGHT));
  bench::trace_program_allocations(false);
  if (frames_out) std::fclose(frames_out);
  window.print_summary();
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

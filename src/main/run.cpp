/*
 * Runs the show from the program entry. run sets up logging, the window and the assembled demo,
 * then runs the frame loop with frame shots and the show clock. run_main turns a returned error,
 * or any exception that escapes run, into one report on stderr and exit status 1; otherwise it
 * returns 0.
 */
#include "main/run.hpp"

#include <cstdio>
#include <exception>
#include <optional>
#include <string>

#include "application/application.hpp"
#include "core/fatal.hpp"
#include "core/log.hpp"
#include "main/demo.hpp"
#include "main/frame_loop.hpp"
#include "main/frame_shots.hpp"
#include "main/show_clock.hpp"
#include "main/shown_demo.hpp"

namespace veltrane {

namespace {

const auto& log() {
  static const auto logger = logging::get("veltrane");
  return logger;
}

}  // namespace

Result<void> run() {
  logging::install();
  VLOG_INFO(log(), "Starting application");
  auto app = Application::create(DEMO_WIDTH, DEMO_HEIGHT);
  auto demo = VEL_TRY(Demo::assemble(app));

  ShownDemo show{demo, app, FrameShots::from_environment()};
  return run_frame_loop(app, show, ShowClock::from_environment(), DEMO_WIDTH, DEMO_HEIGHT);
}

Error unwind_error(std::exception_ptr exception) {
  std::optional<std::string> text;
  try {
    std::rethrow_exception(std::move(exception));
  } catch (const FatalStop& stop) {
    text = stop.message();
  } catch (const std::exception& failure) {
    text = failure.what();
  } catch (...) {
  }
  // Both cases get the same outer context, so the report always shows where the failure surfaced.
  return Error(std::move(text).value_or("Sorry, unknown payload type")).context("catch unwind failed");
}

int run_main() {
  std::optional<Error> error;
  try {
    if (auto result = run(); !result) error = std::move(result.error()).context("failed to run app");
  } catch (...) {
    error = unwind_error(std::current_exception());
  }
  if (!error) return 0;
  // stdout is flushed first, so output already written there appears before the error line.
  std::fflush(stdout);
  std::fprintf(stderr, "Error: %s\n", error->report().c_str());
  return 1;
}

}  // namespace veltrane

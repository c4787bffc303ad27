#include "main/run.hpp"

#include <cstdio>
#include <exception>
#include <optional>
#include <string>

#include "application/application.hpp"
#include "core/fatal.hpp"
#include "core/log.hpp"
#include "main/demo.hpp"
#include "main/step_accumulator.hpp"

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
  auto app = Application::create(1920, 1080);
  auto demo = VEL_TRY(Demo::assemble(app));

  const Instant start = std::chrono::steady_clock::now();
  StepAccumulator accumulator;
  VLOG_INFO(log(), "Starting render loop...");
  std::uint32_t last_width = 1920;
  std::uint32_t last_height = 1080;
  Instant previous = start;

  while (!app.should_close()) {
    app.handle_events();
    if (app.framebuffer_width() != last_width || app.framebuffer_height() != last_height) {
      last_width = app.framebuffer_width();
      last_height = app.framebuffer_height();
      VLOG_DEBUG(log(), "Resizing to {}x{}", last_width, last_height);
      demo.resize(last_width, last_height);
    }
    const Instant now = std::chrono::steady_clock::now();
    const Duration elapsed = elapsed_between(start, now);
    const Duration frame_time = elapsed_between(previous, now);
    accumulator.add(frame_time);
    while (accumulator.take_step()) VEL_TRY(demo.fixed_step(elapsed));
    demo.draw(elapsed, frame_time);
    app.swap_buffers();
    previous = now;
  }
  VLOG_INFO(log(), "Application exit");
  return {};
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
  std::fflush(stdout);
  std::fprintf(stderr, "Error: %s\n", error->report().c_str());
  return 1;
}

}  // namespace veltrane

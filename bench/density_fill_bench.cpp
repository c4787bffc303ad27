// The start-up fill of the 256^3 density volume on one thread and on every
// hardware thread, on the processor alone (no OpenGL context). Each round
// fills the volume once on each, the two in turn first, so that both see the
// same load; a figure is the median over the rounds. The figures and the goal
// go to density_fill_results.md beside this file; see volume_README.md.
//
// Run from the source tree after a build:
//     source scripts/gl-env.sh
//     xvfb-run -a -s "-screen 0 1920x1080x24" build/bench/density_fill_bench [ROUNDS]
// ROUNDS timed rounds (default 10) follow one untimed round.
#include <fmt/format.h>
#include <tbb/task_arena.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/machine.hpp"
#include "support/timing.hpp"
#include "volume/density.hpp"

namespace {

using namespace veltrane;

constexpr double TIME_GOAL_MS = 200;
constexpr unsigned TIME_GOAL_THREADS = 8;
constexpr double SPEED_UP_GOAL = 5;

struct Case {
  unsigned threads;
  std::vector<double> ms;  // wall-clock time of one fill, one per round

  double median() const { return bench::median(ms); }
};

// One fill on `threads` threads, as the demo fills at start-up: the volume
// allocated, then its slices filled in parallel.
double fill_ms(const OpenSimplexNoise& noise, unsigned threads) {
  tbb::task_arena arena(static_cast<int>(threads));
  const auto begin = std::chrono::steady_clock::now();
  DensityData data = arena.execute([&] { return fill_volume(noise, VOLUME_RADIUS, VOLUME_NOISE_SCALE); });
  const auto end = std::chrono::steady_clock::now();
  return bench::milliseconds(end - begin);
}

std::string judged(bool met) { return met ? "met" : "not met"; }

bool write_results(const Case& one, const Case& all, int rounds, const std::string& load_before) {
  const auto path = std::filesystem::path(__FILE__).parent_path() / "density_fill_results.md";
  std::ofstream out(path);
  if (!out) return false;
  const double speed_up = all.median() > 0 ? one.median() / all.median() : 0.0;
  out << "# Density volume fill (written by density_fill_bench)\n\n"
      << bench::machine_and_load_lines(load_before, bench::Context::None)
      << fmt::format(
             "One fill allocates the {0}x{0}x{0} float volume and computes every voxel: a ball of radius {1} "
             "world units with a fall-off, shaded by the noise, which is evaluated only where the fall-off is not 0 "
             "(elsewhere the voxel is exactly 0). The slices are shared out by TBB in an arena of the given "
             "number of threads. Each of the {2} timed rounds (after one untimed round) fills the volume once "
             "on each thread count, the two in turn first; a time is the median wall-clock time over the rounds.\n\n",
             VOLUME_DIMENSION, VOLUME_RADIUS, rounds)
      << "| threads | fill (ms) |\n|---|---|\n"
      << fmt::format("| {} | {:.1f} |\n| {} | {:.1f} |\n\n", one.threads, one.median(), all.threads, all.median())
      << fmt::format("Speed-up on {} threads: {:.2f}x.\n\n", all.threads, speed_up)
      << fmt::format("## Goal\n\nUnder {} ms on {} cores and at least {}x faster than on one core.\n\n",
                     TIME_GOAL_MS, TIME_GOAL_THREADS, SPEED_UP_GOAL);
  if (all.threads == TIME_GOAL_THREADS)
    out << fmt::format("- time: {:.1f} ms on {} threads: {}\n", all.median(), all.threads,
                       judged(all.median() < TIME_GOAL_MS));
  else
    out << fmt::format("- time: not judged: this machine has {} hardware threads, the goal is for {} ({:.1f} ms "
                       "on {})\n",
                       all.threads, TIME_GOAL_THREADS, all.median(), all.threads);
  out << fmt::format("- speed-up: {:.2f}x: {}\n", speed_up, judged(speed_up >= SPEED_UP_GOAL));
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
  const std::string load_before = bench::load_average();
  const OpenSimplexNoise noise(VOLUME_NOISE_SEED);
  Case one{1, {}};
  Case all{std::max(1u, std::thread::hardware_concurrency()), {}};
  for (int round = 0; round <= rounds; ++round) {
    Case* order[] = {&one, &all};
    if (round % 2) std::swap(order[0], order[1]);
    for (Case* c : order) {
      const double ms = fill_ms(noise, c->threads);
      if (round > 0) c->ms.push_back(ms);
    }
  }
  for (const Case* c : {&one, &all}) std::printf("threads %2u: %9.1f ms\n", c->threads, c->median());
  if (!write_results(one, all, rounds, load_before)) {
    std::fprintf(stderr, "could not write bench/density_fill_results.md: run from the source tree\n");
    return 1;
  }
  return 0;
}

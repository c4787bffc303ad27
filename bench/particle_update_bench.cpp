// GPU time of one particle simulation step with about 200,000 live particles
// (the rocket plume's steady state at 200,000 per second), with collisions off
// and on. The step maps the counter back, so its wall time includes the whole
// GPU work. Figures go to particle_update_results.md beside this file.
#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <malloc.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "application/application.hpp"
#include "buffer/texture.hpp"
#include "gl/gl.hpp"
#include "particles/system.hpp"

namespace {

using namespace veltrane;
using namespace veltrane::particles;

constexpr std::uint32_t LIVE_PARTICLES = 200'000;

struct Measured {
  double mean_ms = 0;
  std::uint64_t live = 0;
  std::int64_t steps = 0;
};
std::map<bool, Measured> results;
std::string renderer;

std::shared_ptr<Texture> constant_texture(GLsizei width, GLsizei height, std::array<float, 4> value) {
  std::vector<float> texels;
  texels.reserve(static_cast<std::size_t>(width) * height * 4);
  for (GLsizei i = 0; i < width * height; ++i) texels.insert(texels.end(), value.begin(), value.end());
  auto texture = std::make_shared<Texture>(TextureTarget::Texture2D);
  texture->bind();
  texture->upload_2d(GL_RGBA32F, width, height, GL_RGBA, GL_FLOAT, texels.data());
  texture->set_min_filter(GL_NEAREST);
  texture->set_mag_filter(GL_NEAREST);
  return texture;
}

void BM_ParticleUpdate(benchmark::State& state) {
  const bool collisions = state.range(0) != 0;
  auto created = ParticleSystem::create(ParticleSystem::Settings{.capacity = 2 * LIVE_PARTICLES});
  if (!created) {
    state.SkipWithError(created.error().report().c_str());
    return;
  }
  ParticleSystem& system = *created;

  // A window-sized G-buffer whose surface is far behind the particles: every
  // sub-step samples both textures and finds no hit.
  auto positions = constant_texture(1920, 1080, {0.0f, 0.0f, -1000.0f, 1.0f});
  auto normals = constant_texture(1920, 1080, {0.0f, 0.0f, 1.0f, 0.0f});
  auto ramp = std::make_shared<Texture>(TextureTarget::Texture1D);
  ramp->bind();
  const std::uint8_t ramp_texels[16] = {255, 255, 255, 255, 255, 200, 68, 255, 255, 118, 68, 255, 0, 0, 0, 255};
  ramp->upload_1d(GL_RGBA, 4, GL_RGBA, GL_UNSIGNED_BYTE, ramp_texels);
  ramp->set_min_filter(GL_LINEAR);
  ramp->set_mag_filter(GL_LINEAR);
  auto& compute = system.update_shader();
  compute.program.use();
  compute.view_project_matrix.set(glm::mat4(1.0f));
  compute.scene_positions.set(positions);
  compute.scene_normals.set(normals);
  (void)system.update_config([&](ParticleConfig& config) {
    config.can_collide = collisions;
    config.color_over_lifetime = ramp;
  });

  // Slow particles that stay in view and live through the whole run.
  Emitter emitter{{0.0f, 0.0f, 0.0f}, ConeSource{{0.0f, 1.0f, 0.0f}, 0.2f, 0.3f, 0.0f, 0.1f},
                  {1e-4f, 2e-4f}, {0.0f, 0.0f}, {1e4f, 1e4f}, {0.0f, 0.0f, 0.0f}, 0.0f, LIVE_PARTICLES};
  (void)system.update_emitters([&](std::vector<Emitter>& emitters) { emitters = {emitter}; });
  if (auto first = system.update(FIXED_TIME_STEP); !first) {
    state.SkipWithError(first.error().report().c_str());
    return;
  }

  for (auto _ : state) {
    if (auto stepped = system.update(FIXED_TIME_STEP); !stepped) {
      state.SkipWithError(stepped.error().report().c_str());
      return;
    }
  }
  state.counters["live"] = static_cast<double>(system.particle_count());
  auto& measured = results[collisions];
  measured.live = system.particle_count();
  measured.steps += state.iterations();
  renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
}

BENCHMARK(BM_ParticleUpdate)->ArgName("collisions")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Keeps the mean real time of each run for the results file.
class Recorder : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& run : runs)
      if (!run.error_occurred && run.run_type == Run::RT_Iteration)
        results[run.benchmark_name().find("collisions:1") != std::string::npos].mean_ms =
            run.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
};

void write_results() {
  const auto path = std::filesystem::path(__FILE__).parent_path() / "particle_update_results.md";
  std::ofstream out(path);
  const char* threads = std::getenv("LP_NUM_THREADS");
  std::string load;
  std::getline(std::ifstream("/proc/loadavg"), load);
  out << "# Particle simulation step (written by particle_update_bench)\n\n"
      << fmt::format("Renderer: {}; {} hardware threads, LP_NUM_THREADS={}; load average at the end: {}.\n\n",
                     renderer, std::thread::hardware_concurrency(), threads ? threads : "unset", load)
      << "One `ParticleSystem::update` of a 16.67 ms step, counter read-back included.\n\n"
      << "| collisions | live particles | mean time per step (ms) |\n|---|---|---|\n";
  for (const auto& [collisions, measured] : results)
    out << fmt::format("| {} | {} | {:.2f} |\n", collisions ? "on" : "off", measured.live, measured.mean_ms);
}

}  // namespace

int main(int argc, char** argv) {
  // llvmpipe hands its per-dispatch memory back to the system and faults it in
  // again without a large top pad.
  mallopt(M_TOP_PAD, 256 << 20);
  mallopt(M_TRIM_THRESHOLD, 512 << 20);
  mallopt(M_MMAP_THRESHOLD, 256 << 20);
  auto app = Application::create(64, 64);
  benchmark::Initialize(&argc, argv);
  Recorder recorder;
  benchmark::RunSpecifiedBenchmarks(&recorder);
  benchmark::Shutdown();
  write_results();
  return 0;
}

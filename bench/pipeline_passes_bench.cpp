// GPU time of each pass of the deferred pipeline at 1920x1080, measured with
// timestamp queries between the steps, and the heap allocations that the host
// side of a frame makes once the first frame is drawn. See
// pipeline_passes_README.md; the figures go to pipeline_passes_results.md.
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "application/application.hpp"
#include "gl/gl.hpp"
#include "render/blit.hpp"
#include "render/deferred/geometry_pass.hpp"
#include "render/deferred/lighting_pass.hpp"
#include "render/pipeline.hpp"
#include "render/ssao/blur_pass.hpp"
#include "render/ssao/occlusion_pass.hpp"
#include "scene/scene_manager.hpp"
#include "support/allocations.hpp"
#include "support/machine.hpp"

namespace {

using namespace veltrane;

// Every allocation through operator new: the benchmark marks no driver calls,
// so the counter files them all as the program's.
long all_allocations() { return bench::program_allocations() + bench::driver_allocations(); }

constexpr std::uint32_t WIDTH = 1920;
constexpr std::uint32_t HEIGHT = 1080;
// The demo's own scene, as the build generates it. The benchmark runs from
// the source tree, where its results file goes.
std::filesystem::path scene_file() {
  const char* root = std::getenv("VELTRANE_ASSET_ROOT");
  return std::filesystem::path(root ? root : "build/assets") / "res/models/final/final.glb";
}

// Records the GPU time at which every step before it has run. The software
// rasteriser defers a pass's rasterisation to the next flush, so the steps are
// finished one by one: otherwise a pass's work is counted to the next one.
class Timestamp final : public PipelineAction {
 public:
  explicit Timestamp(GLuint query) : query_(query) {}
  std::string_view name() const override { return "timestamp"; }
  void run() override {
    glFinish();
    glQueryCounter(query_, GL_TIMESTAMP);
  }

 private:
  GLuint query_;
};

struct PassTimes {
  std::vector<std::string> names;
  std::vector<double> total_ms;
  int frames = 0;
  std::size_t allocations = 0;
};

class TimedPipeline {
 public:
  TimedPipeline(Shared<SceneManager> manager) : pipeline_(std::move(manager)) {}

  Shared<FrameBuffer> add_own(std::unique_ptr<PipelinePass> pass) {
    mark(*pass);
    return pipeline_.add_pass(std::move(pass));
  }
  Shared<FrameBuffer> add_default(std::unique_ptr<PipelinePass> pass) {
    mark(*pass);
    return pipeline_.add_default_pass(std::move(pass));
  }
  void finish() {
    add_timestamp();
    times.total_ms.assign(times.names.size(), 0.0);
  }

  RenderPipeline& pipeline() { return pipeline_; }

  // One frame, then the time of each pass once the GPU is done.
  void draw_frame(bool counted) {
    const long before = all_allocations();
    pipeline_.draw({}, {});
    if (counted) times.allocations += static_cast<std::size_t>(all_allocations() - before);
    glFinish();
    std::vector<GLuint64> stamps(queries_.size());
    for (std::size_t i = 0; i < queries_.size(); ++i)
      glGetQueryObjectui64v(queries_[i], GL_QUERY_RESULT, &stamps[i]);
    if (!counted) return;
    for (std::size_t i = 0; i + 1 < stamps.size(); ++i)
      times.total_ms[i] += static_cast<double>(stamps[i + 1] - stamps[i]) / 1e6;
    ++times.frames;
  }

  PassTimes times;

 private:
  void mark(const PipelinePass& pass) {
    add_timestamp();
    times.names.emplace_back(pass.name());
  }
  void add_timestamp() {
    GLuint query = 0;
    glGenQueries(1, &query);
    queries_.push_back(query);
    pipeline_.register_step(PipelineStep{PipelineStep::Action{std::make_unique<Timestamp>(query)}});
  }

  RenderPipeline pipeline_;
  std::vector<GLuint> queries_;
};

// Beside this source file, whose path the build gives relative to the tree.
bool write_results(const PassTimes& times, const std::string& load_before) {
  const auto path = std::filesystem::path(__FILE__).parent_path() / "pipeline_passes_results.md";
  std::ofstream out(path);
  if (!out) return false;
  out << "# Pipeline passes at 1920x1080 (written by pipeline_passes_bench)\n\n"
      << bench::machine_and_load_lines(load_before)
      << fmt::format("{} frames after one warm-up frame.\n\n", times.frames)
      << "| step | pass | mean GPU time (ms) |\n|---|---|---|\n";
  double sum = 0;
  for (std::size_t i = 0; i < times.names.size(); ++i) {
    const double mean = times.total_ms[i] / std::max(times.frames, 1);
    sum += mean;
    out << fmt::format("| {} | {} | {:.2f} |\n", i + 1, times.names[i], mean);
  }
  out << fmt::format("| | all passes | {:.2f} |\n\n", sum)
      << fmt::format("Heap allocations by the host side of a frame after the first: {} in {} frames.\n",
                     times.allocations, times.frames);
  return static_cast<bool>(out);
}

void BM_PipelinePasses(benchmark::State& state) {
  const std::string load_before = bench::load_average();
  bench::keep_freed_memory();
  auto app = Application::create(WIDTH, HEIGHT);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glClearColor(0, 0, 0, 1);

  const auto scene_path = scene_file();
  if (!std::filesystem::exists(scene_path)) {
    state.SkipWithError(fmt::format("no scene file {}", scene_path.string()).c_str());
    return;
  }
  auto manager = Shared<SceneManager>::make();
  manager.write()->load(scene_path.string());
  if (manager.read()->scenes.empty()) {
    state.SkipWithError("the scene file holds no scene");
    return;
  }
  for (Scene& scene : manager.write()->scenes) scene.update(FIXED_TIME_STEP);

  auto geometry = DeferredPbrGeometryPass::create();
  auto occlusion = SsaoOcclusionPass::create();
  auto horizontal = SsaoBlurPass::create(true);
  auto vertical = SsaoBlurPass::create(false);
  auto lighting = DeferredPbrLightingPass::create();
  for (const Error* error : {geometry ? nullptr : &geometry.error(), occlusion ? nullptr : &occlusion.error(),
                             horizontal ? nullptr : &horizontal.error(), vertical ? nullptr : &vertical.error(),
                             lighting ? nullptr : &lighting.error()})
    if (error) {
      state.SkipWithError(error->report().c_str());
      return;
    }
  // Wired as the demo wires them.
  (*occlusion)->positions.storage = (*geometry)->view_positions.storage;
  (*occlusion)->normals.storage = (*geometry)->view_normals.storage;
  (*horizontal)->occlusion.storage = (*occlusion)->occlusion.storage;
  (*vertical)->occlusion.storage = (*horizontal)->blurred.storage;
  (*lighting)->positions.storage = (*geometry)->world_positions.storage;
  (*lighting)->normals.storage = (*geometry)->world_normals.storage;
  (*lighting)->albedo.storage = (*geometry)->albedo.storage;
  (*lighting)->ao_roughness_metalness.storage = (*geometry)->ao_roughness_metalness.storage;
  (*lighting)->ssao.storage = (*vertical)->blurred.storage;

  TimedPipeline timed(manager);
  const Shared<FrameBuffer> g_buffer = timed.add_own(std::move(*geometry));
  timed.add_own(std::move(*occlusion));
  timed.add_own(std::move(*horizontal));
  timed.add_own(std::move(*vertical));
  const Shared<FrameBuffer> window = timed.add_default(std::move(*lighting));
  timed.add_default(std::make_unique<BlitAttachmentPass>(Attachment::Depth, g_buffer, window));
  timed.finish();
  if (auto prepared = timed.pipeline().prepare(WIDTH, HEIGHT); !prepared) {
    state.SkipWithError(prepared.error().report().c_str());
    return;
  }

  timed.draw_frame(false);
  for (auto _ : state) timed.draw_frame(true);
  for (std::size_t i = 0; i < timed.times.names.size(); ++i)
    state.counters[fmt::format("{}_{}_ms", i + 1, timed.times.names[i])] =
        timed.times.total_ms[i] / std::max(timed.times.frames, 1);
  state.counters["host_allocations"] = static_cast<double>(timed.times.allocations);
  if (!write_results(timed.times, load_before))
    state.SkipWithError("could not write bench/pipeline_passes_results.md: run from the source tree");
}

BENCHMARK(BM_PipelinePasses)->Iterations(20)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();

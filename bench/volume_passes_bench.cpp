// Time per draw of the nebula pass and of the volume ray cast at 1920x1080:
// the ray cast with every step sampled, and with the steps outside the
// density's non-zero box skipped as in the show. Each draw is waited for with
// glFinish. Each round draws every case once, starting each round at the next
// case, so that all see the same load; a figure is the median over the rounds.
// The figures go to volume_passes_results.md beside this file; see
// volume_README.md.
//
// Run from the source tree after a build:
//     source scripts/gl-env.sh
//     xvfb-run -a -s "-screen 0 1920x1080x24" build/bench/volume_passes_bench [ROUNDS]
// ROUNDS timed rounds (default 20) follow one untimed round, which builds the
// driver's code.
#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "application/application.hpp"
#include "buffer/frame_buffer.hpp"
#include "mesh/screen_triangle.hpp"
#include "mesh/simple.hpp"
#include "render/stars2/stars2_pass.hpp"
#include "render/volume/bounding_box_pass.hpp"
#include "render/volume/raycast_pass.hpp"
#include "render/volume/volume_model_matrix.hpp"
#include "scene/scene.hpp"
#include "scene/scene_object.hpp"
#include "support/machine.hpp"
#include "support/timing.hpp"
#include "volume/nonzero_box.hpp"
#include "volume/volume_textures.hpp"

namespace {

using namespace veltrane;

// The size of the window and of every pass that is drawn.
constexpr std::uint32_t WIDTH = 1920;
constexpr std::uint32_t HEIGHT = 1080;
constexpr float EYE_DISTANCE = 150.0f;  // from the volume's centre
constexpr float FIELD_OF_VIEW_DEGREES = 60.0f;

// Owns the window and its context. Because application is declared first, it is built first, so
// the context is current before the other members and the constructor's GL calls need it.
struct Frame {
  Application application = Application::create(WIDTH, HEIGHT);
  ScreenTriangle triangle;
  SimpleMesh cube = SimpleMesh::cube();
  Scene scene;

  Frame() {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glClearColor(0, 0, 0, 1);
    // Column 3 of the model matrix is its translation, which is the volume's centre.
    const glm::vec3 centre = volume_model_matrix()[3];
    scene.eye_position = centre + glm::vec3(0.0f, 0.0f, EYE_DISTANCE);
    // The aspect ratio is 1920/1080, about 1.778. The near plane is 0.1 and the far plane is 5000,
    // which leaves the volume, 150 units away, well inside the depth range.
    scene.view_project_matrix =
        glm::perspective(glm::radians(FIELD_OF_VIEW_DEGREES), float(WIDTH) / HEIGHT, 0.1f, 5000.0f) *
        glm::lookAt(scene.eye_position, centre, glm::vec3(0, 1, 0));
  }
  // Built afresh for each draw, with the same fixed Duration values every time.
  DrawContext context(RenderPass kind) const {
    return DrawContext{scene, triangle, cube, Duration{10, 0}, Duration{}, kind};
  }
};

// Unwraps a Result. On an error it prints the error's report and ends the process with exit code
// 1, so the member initialisers below need no error branches.
template <class T>
T created(Result<T> result) {
  if (!result) {
    std::fprintf(stderr, "%s\n", result.error().report().c_str());
    std::exit(1);
  }
  return std::move(*result);
}

// The volume as the show draws it: the box's back and front faces drawn once
// into their position textures, which the ray cast then reads.
struct Volume {
  // Members are initialised in declaration order: data, then info (which builds the density
  // texture from data), then the three passes, then the two buffers.
  DensityData data = fill_volume(OpenSimplexNoise(VOLUME_NOISE_SEED), VOLUME_RADIUS, VOLUME_NOISE_SCALE);
  VolumeInfo info = VolumeInfo::of_density(create_density_texture(data), data, VOLUME_BOX_SIZE,
                                           SceneObject::create(SceneObject{.name = "Mars"}));
  // Culling front faces leaves the box's far faces, whose positions go into back. Culling back
  // faces leaves the near faces for front.
  std::unique_ptr<VolumeBoundingBoxPass> back = created(VolumeBoundingBoxPass::create(info, CullFace::Front));
  std::unique_ptr<VolumeBoundingBoxPass> front = created(VolumeBoundingBoxPass::create(info, CullFace::Back));
  std::unique_ptr<VolumeRaycastPass> raycast = created(VolumeRaycastPass::create(info));
  FrameBuffer back_buffer, front_buffer;

  explicit Volume(const Frame& frame) {
    // Each bounding-box pass is sized, attached to its own frame buffer, cleared and drawn once.
    // These positions are not redrawn during the timed rounds.
    for (auto [pass, buffer] : {std::pair{back.get(), &back_buffer}, std::pair{front.get(), &front_buffer}}) {
      pass->resize(WIDTH, HEIGHT);
      pass->attach(*buffer);
      buffer->update_draw_buffers();
      glBindFramebuffer(GL_FRAMEBUFFER, buffer->handle());
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      pass->draw(frame.context(RenderPass::VolumeBoundingBoxPass));
    }
    // Rebinds the window's frame buffer so that later draws do not land in front_buffer.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    raycast->resize(WIDTH, HEIGHT);
    raycast->transfer_function.storage = std::make_shared<Texture>(create_transfer_function_texture());
    // These share the texture storage that the bounding-box passes drew into above, so the ray
    // cast reads those positions without a copy.
    raycast->front.storage = front->positions.storage;
    raycast->back.storage = back->positions.storage;
    raycast->positions.storage = back->positions.storage;  // no scene: never read
  }
};

// One timed case. prepare and draw are closures over main's locals, so every case must be run
// while main's scope is alive.
struct Case {
  std::string name;
  std::string what;
  std::function<void()> prepare;  // not timed
  std::function<void()> draw;     // timed, with the glFinish after it
  std::vector<double> ms;         // one per round

  double median() const { return bench::median(ms); }
};

// Runs prepare, then the glFinish before the clock starts, so the clear and any earlier queued
// work stay out of the span. The glFinish after the draw makes the span cover the GPU's execution,
// not just the call's submission. An untimed run records nothing.
void run_once(Case& c, bool timed) {
  c.prepare();
  glFinish();
  const auto begin = std::chrono::steady_clock::now();
  c.draw();
  glFinish();
  const auto end = std::chrono::steady_clock::now();
  if (timed) c.ms.push_back(bench::milliseconds(end - begin));
}

std::string box_text(const NonzeroBox& box) {
  return fmt::format("({:.3f}, {:.3f}, {:.3f}) to ({:.3f}, {:.3f}, {:.3f})", box.min.x, box.min.y, box.min.z,
                     box.max.x, box.max.y, box.max.z);
}

// Writes the Markdown table of medians and the skipped-to-every-step ratio. It returns false if
// the file cannot be opened or a write fails.
bool write_results(const std::vector<Case>& cases, const NonzeroBox& box, int rounds,
                   const std::string& load_before) {
  // __FILE__ is the source path given to the compiler, so the file lands beside this source only
  // when that path exists where the benchmark runs.
  const auto path = std::filesystem::path(__FILE__).parent_path() / "volume_passes_results.md";
  std::ofstream out(path);
  if (!out) return false;
  out << fmt::format("# Nebula and volume ray-cast passes at {}x{} (written by volume_passes_bench)\n\n", WIDTH,
                     HEIGHT)
      << bench::machine_and_load_lines(load_before)
      << fmt::format(
             "The camera stands {} units in front of the volume's centre and looks at it ({} degree vertical "
             "field of view); the volume's drawn box, {} units wide (the density texture fills its central "
             "half), fills the view, its front face {} units from the camera. Each case draws once per round "
             "and waits for the draw with glFinish; its frame buffer is cleared before, untimed. Timed rounds: "
             "{}, after one untimed round (which builds the driver's code), each starting at the next case; a "
             "time is the median over the rounds.\n\n",
             EYE_DISTANCE, FIELD_OF_VIEW_DEGREES, 2 * VOLUME_BOX_SIZE.z, EYE_DISTANCE - VOLUME_BOX_SIZE.z, rounds)
      << "| case | what is drawn | time per draw (ms) |\n|---|---|---|\n";
  for (const Case& c : cases) out << fmt::format("| {} | {} | {:.2f} |\n", c.name, c.what, c.median());
  const auto median_of = [&](std::string_view name) {
    return std::find_if(cases.begin(), cases.end(), [&](const Case& c) { return c.name == name; })->median();
  };
  // Both names are among the cases that main builds.
  const double every = median_of("raycast_every_step"), skipped = median_of("raycast_skipped");
  out << fmt::format("\nThe density's non-zero box, in texture coordinates: {}.\n\n", box_text(box))
      << fmt::format("Ray cast with the steps outside it skipped, to the ray cast with every step sampled: {:.3f}.\n",
                     every > 0 ? skipped / every : 0.0);
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  // A ROUNDS value that is zero, negative or not a number (atoi gives 0) becomes 1 round. Without
  // an argument the count is 20.
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
  // Taken before any setup, so the "before" figure does not include this run's own load.
  const std::string load_before = bench::load_average();
  // Called before Frame creates the window, as keep_freed_memory requires.
  bench::keep_freed_memory();
  Frame frame;
  std::unique_ptr<Stars2Pass> nebula = created(Stars2Pass::create(NEBULA_COUNT));
  FrameBuffer nebula_buffer;
  nebula->resize(WIDTH, HEIGHT);
  nebula->attach(nebula_buffer);
  nebula_buffer.update_draw_buffers();
  Volume volume(frame);
  // The show's box, taken once, before any case sets the ray cast's box.
  const NonzeroBox box = volume.info.nonzero;

  const auto clear_nebula = [&] {
    glBindFramebuffer(GL_FRAMEBUFFER, nebula_buffer.handle());
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  };
  // Both ray-cast cases draw through the same pass, so each case's prepare sets that pass's box
  // again before every draw. Otherwise the case run last would decide the box for both.
  const auto clear_window_with = [&](NonzeroBox nonzero) {
    // The pass is reached by reference. nonzero is captured by value because the outer call's
    // parameter is gone once the closure is returned.
    return [&, nonzero] {
      volume.raycast->volume.nonzero = nonzero;
      glBindFramebuffer(GL_FRAMEBUFFER, 0);
      glClear(GL_COLOR_BUFFER_BIT);
    };
  };
  const auto draw_raycast = [&] { volume.raycast->draw(frame.context(RenderPass::VolumeRaycastPass)); };
  std::vector<Case> cases;
  cases.push_back({"nebula",
                   fmt::format("`Stars2Pass`, five layers, rendered at its internal size, {}x{}, into its own "
                               "frame buffer",
                               nebula->size.x, nebula->size.y),
                   clear_nebula, [&] { nebula->draw(frame.context(RenderPass::Stars2Pass)); }, {}});
  cases.push_back({"raycast_every_step",
                   fmt::format("`VolumeRaycastPass` over the {}x{} window, every step of each ray sampled",
                               WIDTH, HEIGHT),
                   clear_window_with(NonzeroBox::unbounded()), draw_raycast, {}});
  cases.push_back({"raycast_skipped",
                   fmt::format("`VolumeRaycastPass` over the {}x{} window, the steps outside the density's "
                               "non-zero box skipped, as in the show",
                               WIDTH, HEIGHT),
                   clear_window_with(box), draw_raycast, {}});

  // Round 0 is the untimed one, and rounds 1 to ROUNDS are timed, so ROUNDS + 1 rounds run in all.
  // The start shifts by one case each round: with 3 cases, round 1 runs 1, 2, 0 and round 2 runs
  // 2, 0, 1, so each case comes first in every third round.
  for (int round = 0; round <= rounds; ++round)
    for (std::size_t i = 0; i < cases.size(); ++i) run_once(cases[(round + i) % cases.size()], round > 0);
  // The medians also go to standard output before the results file is written.
  for (const Case& c : cases) std::printf("%-20s %9.2f ms\n", c.name.c_str(), c.median());
  if (!write_results(cases, box, rounds, load_before)) {
    std::fprintf(stderr, "could not write bench/volume_passes_results.md: run from the source tree\n");
    return 1;
  }
  return 0;
}

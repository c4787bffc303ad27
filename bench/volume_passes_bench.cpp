// GPU time of the nebula and volume ray-cast passes at 1920x1080: each
// iteration draws the pass and waits for the driver to finish.
#include <benchmark/benchmark.h>

#include <memory>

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
#include "volume/nonzero_box.hpp"
#include "volume/volume_textures.hpp"

namespace {

using namespace veltrane;

constexpr std::uint32_t WIDTH = 1920;
constexpr std::uint32_t HEIGHT = 1080;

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
    // The camera 150 units in front of the volume's box, looking at it.
    const glm::vec3 centre = volume_model_matrix()[3];
    scene.eye_position = centre + glm::vec3(0.0f, 0.0f, 150.0f);
    scene.view_project_matrix =
        glm::perspective(glm::radians(60.0f), float(WIDTH) / HEIGHT, 0.1f, 5000.0f) *
        glm::lookAt(scene.eye_position, centre, glm::vec3(0, 1, 0));
  }
  DrawContext context(RenderPass kind) const {
    return DrawContext{scene, triangle, cube, Duration{10, 0}, Duration{}, kind};
  }
};

Frame& frame() {
  static Frame* instance = new Frame();
  return *instance;
}

void BM_Stars2Pass(benchmark::State& state) {
  Frame& f = frame();
  auto pass = std::move(*Stars2Pass::create(5));
  FrameBuffer frame_buffer;
  pass->resize(WIDTH, HEIGHT);
  pass->attach(frame_buffer);
  frame_buffer.update_draw_buffers();
  glBindFramebuffer(GL_FRAMEBUFFER, frame_buffer.handle());
  // The first draw compiles the program in the driver.
  pass->draw(f.context(RenderPass::Stars2Pass));
  glFinish();
  for (auto _ : state) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    pass->draw(f.context(RenderPass::Stars2Pass));
    glFinish();
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}
BENCHMARK(BM_Stars2Pass)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void BM_VolumeRaycastPass(benchmark::State& state) {
  Frame& f = frame();
  DensityData data = fill_volume(OpenSimplexNoise(VOLUME_NOISE_SEED), VOLUME_RADIUS, VOLUME_NOISE_SCALE);
  SceneObject mars;
  mars.name = "Mars";
  VolumeInfo volume =
      VolumeInfo::of_density(create_density_texture(data), data, VOLUME_BOX_SIZE, SceneObject::create(std::move(mars)));
  auto back = std::move(*VolumeBoundingBoxPass::create(volume, CullFace::Front));
  auto front = std::move(*VolumeBoundingBoxPass::create(volume, CullFace::Back));
  auto raycast = std::move(*VolumeRaycastPass::create(volume));
  FrameBuffer back_buffer, front_buffer;
  for (auto [pass, buffer] : {std::pair{back.get(), &back_buffer}, std::pair{front.get(), &front_buffer}}) {
    pass->resize(WIDTH, HEIGHT);
    pass->attach(*buffer);
    buffer->update_draw_buffers();
    glBindFramebuffer(GL_FRAMEBUFFER, buffer->handle());
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    pass->draw(f.context(RenderPass::VolumeBoundingBoxPass));
  }
  raycast->resize(WIDTH, HEIGHT);
  raycast->transfer_function.storage = std::make_shared<Texture>(create_transfer_function_texture());
  // 0: every step samples, as without knowledge of the data; 1: the steps
  // outside the density's non-zero box are skipped, as in the show.
  if (state.range(0) == 0) raycast->volume.nonzero = NonzeroBox::unbounded();
  raycast->front.storage = front->positions.storage;
  raycast->back.storage = back->positions.storage;
  raycast->positions.storage = back->positions.storage;  // no scene: never read
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  raycast->draw(f.context(RenderPass::VolumeRaycastPass));
  glFinish();
  for (auto _ : state) {
    glClear(GL_COLOR_BUFFER_BIT);
    raycast->draw(f.context(RenderPass::VolumeRaycastPass));
    glFinish();
  }
}
BENCHMARK(BM_VolumeRaycastPass)
    ->ArgName("nonzero_box")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();

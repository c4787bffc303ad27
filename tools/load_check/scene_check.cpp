#include "load_check/scene_check.hpp"

#include <cstdint>
#include <cstdio>

#include "core/duration.hpp"
#include "core/fatal.hpp"
#include "buffer/texture.hpp"
#include "gl/gl.hpp"
#include "main/demo.hpp"
#include "mesh/screen_triangle.hpp"
#include "mesh/simple.hpp"
#include "render/deferred/geometry_shader.hpp"
#include "render/pipeline_pass.hpp"
#include "scene/scene_manager.hpp"
#include "shader/pbr/material.hpp"

namespace veltrane::tools {
namespace {

// Enough steps to run every animator past its first key and to derive the
// camera and lights twice.
constexpr int UPDATE_STEPS = 3;

// The program hands out texture units for its whole life, one after another.
// Every texture a check makes is held by its scene manager and, once drawn,
// by the geometry program's material; once both have let go, the units it
// took are free again: each file of a worker is judged against the units a
// fresh program would have, not against what the files before it used up.
class TextureUnitsGivenBack {
 public:
  TextureUnitsGivenBack() : first_(NEXT_TEXTURE_UNIT.load()) {}
  ~TextureUnitsGivenBack() { NEXT_TEXTURE_UNIT.store(first_); }
  TextureUnitsGivenBack(const TextureUnitsGivenBack&) = delete;
  TextureUnitsGivenBack& operator=(const TextureUnitsGivenBack&) = delete;

 private:
  std::uint64_t first_;
};

}  // namespace

struct SceneChecker::DrawKit {
  DeferredPbrGeometryShader shader;
  ScreenTriangle screen_triangle;
  SimpleMesh cube = SimpleMesh::cube();
};

SceneChecker::SceneChecker(bool draw) {
  if (!draw) return;
  auto shader = DeferredPbrGeometryShader::create();
  if (!shader) {
    std::fprintf(stderr, "load_check: the geometry program does not build: %s\n", shader.error().report().c_str());
    std::fflush(stderr);
    std::_Exit(2);
  }
  draw_kit_ = std::make_unique<DrawKit>(DrawKit{std::move(*shader), {}, SimpleMesh::cube()});
  draw_kit_->shader.program.use();
  draw_kit_->shader.set_material(PbrMaterial::default_material());
  draw_kit_->cube.draw();
  glFinish();
}

SceneChecker::~SceneChecker() = default;

CheckResult SceneChecker::check(const std::string& path) {
  const TextureUnitsGivenBack units;
  const CheckResult result = load_and_draw(path);
  // The material of the last draw holds shares of the file's textures.
  if (draw_kit_) draw_kit_->shader.set_material(PbrMaterial::default_material());
  return result;
}

CheckResult SceneChecker::load_and_draw(const std::string& path) {
  try {
    SceneManager manager;
    manager.load(path, TEXTURE_UNITS_AFTER_SCENE_LOAD);
    // A successful import always appends the default material.
    if (manager.materials.empty()) return {CheckOutcome::ImportFailed, {}};
    for (int step = 0; step < UPDATE_STEPS; ++step)
      for (auto& scene : manager.scenes) scene.update(FIXED_TIME_STEP);
    if (draw_kit_ && manager.current() != nullptr) {
      const DrawContext context{*manager.current(), draw_kit_->screen_triangle, draw_kit_->cube, Duration{},
                                FIXED_TIME_STEP, RenderPass::DeferredPbrGeometryPass};
      manager.current()->draw(draw_kit_->shader, context);
      // The driver reads vertices and indices when the draw is carried out.
      glFinish();
    }
    return {CheckOutcome::Loaded, {}};
  } catch (const FatalStop& stop) {
    return {CheckOutcome::FatalStop, stop.message().value_or("Sorry, unknown payload type")};
  }
}

int exit_status(const CheckResult& result) { return result.outcome == CheckOutcome::Loaded ? 0 : 1; }

std::string outcome_line(const CheckResult& result) {
  switch (result.outcome) {
    case CheckOutcome::Loaded: return "load_check: loaded";
    case CheckOutcome::ImportFailed: return "load_check: import failed";
    case CheckOutcome::FatalStop: return "load_check: fatal stop: " + result.detail;
  }
  return "load_check: ?";
}

}  // namespace veltrane::tools

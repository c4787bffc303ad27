#pragma once

// What the volume pass tests share: a GL context with the demo's global
// state, a scene whose matrices the test sets, the built-in meshes and a
// VolumeInfo.

#include <memory>

#include <glm/mat4x4.hpp>

#include "buffer/texture.hpp"
#include "mesh/screen_triangle.hpp"
#include "mesh/simple.hpp"
#include "render/pipeline_pass.hpp"
#include "render/render_pass.hpp"
#include "scene/scene.hpp"
#include "scene/scene_object.hpp"
#include "support/gl_test.hpp"
#include "volume/volume_info.hpp"

namespace veltrane::testing {

class VolumePassTest : public GlTest {
 protected:
  void SetUp() override {
    GlTest::SetUp();
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glDisable(GL_BLEND);
    triangle = std::make_unique<ScreenTriangle>();
    cube = std::make_unique<SimpleMesh>(SimpleMesh::cube());
  }
  void TearDown() override {
    triangle.reset();
    cube.reset();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    GlTest::TearDown();
  }

  static Shared<SceneObject> mars() {
    SceneObject object;
    object.name = "Mars";
    return SceneObject::create(std::move(object));
  }

  // A volume whose samples may be non-zero anywhere.
  VolumeInfo volume_info(std::shared_ptr<Texture> texture) const {
    return VolumeInfo{std::move(texture), NonzeroBox::unbounded(), VOLUME_BOX_SIZE, mars()};
  }

  DrawContext context(RenderPass kind, Duration elapsed = {}) const {
    return DrawContext{scene, *triangle, *cube, elapsed, Duration{}, kind};
  }

  static GLint get_integer(GLenum name) {
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
  }

  Scene scene;
  std::unique_ptr<ScreenTriangle> triangle;
  std::unique_ptr<SimpleMesh> cube;
};

}  // namespace veltrane::testing

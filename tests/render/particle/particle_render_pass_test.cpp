/*
 * Checks the particle render pass on a live GL context: its colour texture is set up for texel
 * reads, resizing sets the particle shader's aspect, a draw hands the scene's matrix and the
 * gbuffer inputs to both the update and the particle program, a draw stops fatally when the shared
 * system is already taken for change, and its GL objects are deleted in a fixed order. The fixture
 * moves the particle system built by the base fixture into a Shared handle before creating the
 * pass from it. From then on the pass and the test share the system, and each test reaches it
 * through read or write guards.
 */
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "core/fatal.hpp"
#include "mesh/screen_triangle.hpp"
#include "mesh/simple.hpp"
#include "render/particle/particle_render_pass.hpp"
#include "scene/scene.hpp"
#include "support/particle_fixture.hpp"

namespace veltrane::particles::testing {
namespace {

using veltrane::testing::GlCallRecorder;

class ParticleRenderPassTest : public ParticleSystemTest {
 protected:
  void SetUp() override {
    ParticleSystemTest::SetUp();
    make_system(64);
    // make_system leaves the system in the base fixture's optional; it is moved into the Shared
    // handle and the emptied optional reset, so from here the system lives only in shares held by
    // this fixture and the pass.
    shared.emplace(Shared<ParticleSystem>::make(std::move(*system)));
    system.reset();
    auto made = ParticleRenderPass::create(*shared);
    // ASSERT ends SetUp before the dereference below when create failed.
    ASSERT_TRUE(made.has_value());
    pass = std::move(*made);
  }
  void TearDown() override {
    // The pass goes first and then the fixture's share, both before the base fixture tears down.
    pass.reset();
    shared.reset();
    ParticleSystemTest::TearDown();
  }

  GLint texture_parameter(GLenum name) {
    GLint value = 0;
    glGetTextureParameteriv(pass->color.storage->handle(), name, &value);
    return value;
  }
  float uniform_float(GLuint program, const char* name) {
    float value = 0.0f;
    // The size-checked read: GL writes at most sizeof value bytes into value.
    glGetnUniformfv(program, glGetUniformLocation(program, name), sizeof value, &value);
    return value;
  }
  GLint uniform_int(GLuint program, const char* name) {
    // Preset to -1, which no texture unit equals, so a uniform the query leaves unfilled fails the
    // comparison.
    GLint value = -1;
    glGetnUniformiv(program, glGetUniformLocation(program, name), sizeof value, &value);
    return value;
  }

  std::optional<Shared<ParticleSystem>> shared;
  std::unique_ptr<ParticleRenderPass> pass;
};

TEST_F(ParticleRenderPassTest, IsTheParticlePassWithANearestColourTexture) {
  EXPECT_EQ(pass->name(), "particle render");
  EXPECT_EQ(pass->kind(), RenderPass::ParticleRenderPass);
  // A fresh pass names no inputs; only its colour output has storage.
  EXPECT_FALSE(pass->positions.storage);
  EXPECT_FALSE(pass->normals.storage);
  EXPECT_FALSE(pass->depth.storage);
  EXPECT_EQ(texture_parameter(GL_TEXTURE_MIN_FILTER), GL_NEAREST);
  EXPECT_EQ(texture_parameter(GL_TEXTURE_MAG_FILTER), GL_NEAREST);
  EXPECT_EQ(texture_parameter(GL_TEXTURE_WRAP_S), GL_CLAMP_TO_EDGE);
  EXPECT_EQ(texture_parameter(GL_TEXTURE_WRAP_T), GL_CLAMP_TO_EDGE);
  EXPECT_EQ(texture_parameter(GL_TEXTURE_MAX_LEVEL), 0);
}

TEST_F(ParticleRenderPassTest, ResizeSizesTheTextureAndSetsTheAspect) {
  pass->resize(1920, 1080);
  GLint width = 0, height = 0;
  glGetTextureLevelParameteriv(pass->color.storage->handle(), 0, GL_TEXTURE_WIDTH, &width);
  glGetTextureLevelParameteriv(pass->color.storage->handle(), 0, GL_TEXTURE_HEIGHT, &height);
  EXPECT_EQ(width, 1920);
  EXPECT_EQ(height, 1080);
  const auto system = shared->read();
  // 1920 / 1080 gives 1.7777778 as a float, compared exactly.
  EXPECT_EQ(uniform_float(system->particle_shader().program.handle(), "aspect"), 1.7777778f);
}

TEST_F(ParticleRenderPassTest, DrawHandsTheSceneToBothPrograms) {
  const float texel[4] = {0, 0, 0, 0};
  pass->positions.storage = gbuffer_texture(1, 1, texel);
  pass->normals.storage = gbuffer_texture(1, 1, texel);
  Scene scene;
  // glm matrices are column-major, so this translation lands in elements 12, 13 and 14 of the
  // uniform, two of which the loop below reads back.
  scene.view_project_matrix = glm::translate(glm::mat4(1.0f), glm::vec3(1.0f, 2.0f, 3.0f));
  ScreenTriangle triangle;
  auto cube = SimpleMesh::cube();
  pass->draw(DrawContext{scene, triangle, cube, {}, {}, RenderPass::ParticleRenderPass});

  // Taking the system for change also shows that the draw released its own hold on it.
  auto system = shared->write();
  const GLuint compute = system->update_shader().program.handle();
  const GLuint render = system->particle_shader().program.handle();
  for (GLuint program : {compute, render}) {
    float matrix[16] = {};
    glGetnUniformfv(program, glGetUniformLocation(program, "viewProjectMatrix"), sizeof matrix, matrix);
    EXPECT_EQ(matrix[12], 1.0f);
    EXPECT_EQ(matrix[14], 3.0f);
  }
  // The compute program samples the gbuffer inputs, so each sampler must name the unit its texture
  // is bound on.
  EXPECT_EQ(uniform_int(compute, "scenePositions"), static_cast<GLint>(pass->positions.storage->unit()));
  EXPECT_EQ(uniform_int(compute, "sceneNormals"), static_cast<GLint>(pass->normals.storage->unit()));
}

TEST_F(ParticleRenderPassTest, DrawWhileTheSystemIsHeldElsewhereIsAFatalStop) {
  Scene scene;
  ScreenTriangle triangle;
  auto cube = SimpleMesh::cube();
  // The guard lives across the draw, so the pass cannot take the system and stops instead.
  const auto held = shared->write();
  EXPECT_THROW(pass->draw(DrawContext{scene, triangle, cube, {}, {}, RenderPass::ParticleRenderPass}), FatalStop);
}

// The pass holds the last shares of everything it names, the system among
// them: each goes in field order, the system (its vertex array first) last.
TEST_F(ParticleRenderPassTest, ReleaseDeletesTheInputsThenTheColourThenTheSystem) {
  const float texel[4] = {0, 0, 0, 0};
  pass->positions.storage = gbuffer_texture(1, 1, texel);
  pass->normals.storage = gbuffer_texture(1, 1, texel);
  pass->depth.storage = std::make_shared<RenderBuffer>();
  // The handle is read now, while the fixture still holds a share.
  const GLuint vao = shared->read()->vao().handle();
  // Dropping the fixture's share leaves the pass holding the last one, so resetting the pass
  // deletes the system too.
  shared.reset();
  const std::vector<std::pair<std::string, GLuint>> first{
      {"glDeleteTextures", pass->positions.storage->handle()},
      {"glDeleteTextures", pass->normals.storage->handle()},
      {"glDeleteRenderbuffers", pass->depth.storage->handle()},
      {"glDeleteTextures", pass->color.storage->handle()},
      {"glDeleteVertexArrays", vao}};
  // Recording starts only after setup, so the list holds just the deletions caused by the reset.
  GlCallRecorder recorder;
  pass.reset();
  const auto deletions = recorder.deletions();
  // Only the first five deletions are compared; any that follow are not checked.
  ASSERT_GE(deletions.size(), first.size());
  EXPECT_EQ(std::vector(deletions.begin(), deletions.begin() + first.size()), first);
}

}  // namespace
}  // namespace veltrane::particles::testing

#include <gtest/gtest.h>

#include <array>

#include <glm/gtc/matrix_transform.hpp>

#include "buffer/image.hpp"
#include "particles/sprite.hpp"
#include "support/particle_fixture.hpp"

namespace veltrane::particles::testing {
namespace {

using veltrane::testing::GlCallRecorder;

constexpr int SIZE = 32;
constexpr std::array<float, 4> BACKGROUND{0.5f, 0.1f, 0.1f, 1.0f};
constexpr std::array<float, 4> PARTICLE_COLOR{0.25f, 0.5f, 0.75f, 1.0f};

// One resting particle at the origin, drawn through an identity
// view-projection into a small float frame buffer with a depth buffer.
class ParticleRenderTest : public ParticleSystemTest {
 protected:
  void SetUp() override {
    ParticleSystemTest::SetUp();
    make_system(64);
    auto colored = std::make_shared<Texture>(TextureTarget::Texture1D);
    colored->bind();
    colored->upload_1d(GL_RGBA32F, 1, GL_RGBA, GL_FLOAT, PARTICLE_COLOR.data());
    colored->set_min_filter(GL_NEAREST);
    colored->set_mag_filter(GL_NEAREST);
    ramp = colored;
    ASSERT_TRUE(system->update_config([&](ParticleConfig& config) { config.color_over_lifetime = ramp; }));
    set_emitter(straight_emitter({0, 0, 0}, {0, 1, 0}, 0.0f, 10.0f));
    set_burst(1);
    step();
    step();  // aged once: coloured from the ramp

    glCreateFramebuffers(1, &frame_buffer);
    glCreateTextures(GL_TEXTURE_2D, 1, &color);
    glTextureStorage2D(color, 1, GL_RGBA32F, SIZE, SIZE);
    glCreateRenderbuffers(1, &depth);
    glNamedRenderbufferStorage(depth, GL_DEPTH_COMPONENT32F, SIZE, SIZE);
    glNamedFramebufferTexture(frame_buffer, GL_COLOR_ATTACHMENT0, color, 0);
    glNamedFramebufferRenderbuffer(frame_buffer, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    glBindFramebuffer(GL_FRAMEBUFFER, frame_buffer);
    glViewport(0, 0, SIZE, SIZE);
    glClearColor(BACKGROUND[0], BACKGROUND[1], BACKGROUND[2], BACKGROUND[3]);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);

    auto& shader = system->particle_shader();
    shader.program.use();
    shader.uniforms.view_project_matrix.set(glm::mat4(1.0f));
    shader.uniforms.aspect.set(2.0f);
  }
  void TearDown() override {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDisable(GL_DEPTH_TEST);
    glDeleteFramebuffers(1, &frame_buffer);
    glDeleteTextures(1, &color);
    glDeleteRenderbuffers(1, &depth);
    ParticleSystemTest::TearDown();
  }

  void use_rendering(ParticleRendering rendering) {
    ASSERT_TRUE(system->update_config([&](ParticleConfig& config) { config.rendering = std::move(rendering); }));
  }

  std::array<float, 4> pixel(int x, int y) {
    std::array<float, 4> out{};
    glGetTextureSubImage(color, 0, x, y, 0, 1, 1, 1, GL_RGBA, GL_FLOAT, sizeof out, out.data());
    return out;
  }
  bool covered(int x, int y) { return pixel(x, y) != BACKGROUND; }

  // The bounding box of the pixels the particle changed: x0, y0, x1, y1 (exclusive).
  std::array<int, 4> covered_box() {
    std::array<int, 4> box{SIZE, SIZE, 0, 0};
    for (int y = 0; y < SIZE; ++y)
      for (int x = 0; x < SIZE; ++x)
        if (covered(x, y)) box = {std::min(box[0], x), std::min(box[1], y), std::max(box[2], x + 1),
                                  std::max(box[3], y + 1)};
    return box;
  }

  GLuint frame_buffer = 0, color = 0, depth = 0;
};

TEST_F(ParticleRenderTest, BillboardIsAQuadOfSizeTimesAspectBlendedByMaximum) {
  ASSERT_EQ(system->current_particle_buffer_index(), 0u);
  use_rendering(BillboardRendering{0.25f, nullptr});
  system->render();
  // Half-width 0.25 of 32 pixels: 8 across; half-height 0.25 x 2: 16 up.
  EXPECT_EQ(covered_box(), (std::array<int, 4>{12, 8, 20, 24}));
  // Per channel the larger of the background and the particle's colour.
  EXPECT_EQ(pixel(16, 16), (std::array<float, 4>{0.5f, 0.5f, 0.75f, 1.0f}));
}

TEST_F(ParticleRenderTest, DrawsFromTheBufferTheLatestStepWrote) {
  step();
  ASSERT_EQ(system->current_particle_buffer_index(), 1u);
  // The resting particle has an identical copy in the other buffer: move that
  // copy to the right half, so a draw from the wrong buffer shows there.
  const float stale_x = 0.5f;
  glNamedBufferSubData(system->particle_buffer(0).handle(), offsetof(Std430Particle, position),
                       sizeof stale_x, &stale_x);
  use_rendering(BillboardRendering{0.25f, nullptr});
  system->render();
  EXPECT_TRUE(covered(16, 16));
  EXPECT_FALSE(covered(25, 16));
}

TEST_F(ParticleRenderTest, LeavesDepthAndBlendingAsItFoundThem) {
  use_rendering(BillboardRendering{0.25f, nullptr});
  system->render();
  float stored_depth = 0.0f;
  glReadPixels(16, 16, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &stored_depth);
  EXPECT_EQ(stored_depth, 1.0f);  // no depth writes
  GLboolean depth_mask = GL_FALSE;
  glGetBooleanv(GL_DEPTH_WRITEMASK, &depth_mask);
  EXPECT_EQ(depth_mask, GL_TRUE);
  EXPECT_EQ(glIsEnabled(GL_BLEND), GL_FALSE);
  GLint equation = 0;
  glGetIntegerv(GL_BLEND_EQUATION_RGB, &equation);
  EXPECT_EQ(equation, GL_MAX);
}

TEST_F(ParticleRenderTest, SpriteFadesTheQuadTowardsItsCorners) {
  const auto image = decode_png(default_particle_sprite_png());
  ASSERT_TRUE(image.has_value());
  auto sprite = std::make_shared<Texture>(TextureTarget::Texture2D);
  sprite->bind();
  Texture::from_image(*sprite, *image);
  sprite->set_min_filter(GL_LINEAR);
  sprite->set_mag_filter(GL_LINEAR);
  use_rendering(BillboardRendering{0.5f, sprite});
  system->render();
  const auto centre = pixel(16, 16);
  EXPECT_NEAR(centre[2], 0.75f, 0.02f);  // alpha about 1 at the centre
  EXPECT_EQ(pixel(8, 1), BACKGROUND);    // a corner of the quad: alpha about 0
}

TEST_F(ParticleRenderTest, PointIsASquareOfSizePixels) {
  auto& shader = system->particle_shader();
  shader.program.use();
  shader.uniforms.aspect.set(1.0f);  // that of the square frame buffer, as resize sets it
  use_rendering(PointRendering{4.0f});
  system->render();
  EXPECT_EQ(covered_box(), (std::array<int, 4>{14, 14, 18, 18}));
}

TEST_F(ParticleRenderTest, PointSizeIsSetOnlyWhenItDiffersAndRestored) {
  glPointSize(4.0f);
  use_rendering(PointRendering{4.0f});
  {
    GlCallRecorder recorder;
    system->render();
    EXPECT_TRUE(recorder.named("glPointSize").empty());
  }
  use_rendering(PointRendering{7.0f});
  GlCallRecorder recorder;
  system->render();
  const auto sizes = recorder.named("glPointSize");
  ASSERT_EQ(sizes.size(), 2u);
  EXPECT_EQ(sizes[0].args.at(0), 7.0);
  EXPECT_EQ(sizes[1].args.at(0), 4.0);
  const auto names = recorder.names();
  const auto draw = std::find(names.begin(), names.end(), "glDrawArrays") - names.begin();
  const auto first_size = std::find(names.begin(), names.end(), "glPointSize") - names.begin();
  const auto last_size = std::find(names.rbegin(), names.rend(), "glPointSize").base() - names.begin() - 1;
  EXPECT_LT(first_size, draw);
  EXPECT_GT(last_size, draw);
}

TEST_F(ParticleRenderTest, DeadParticlesInTheDrawnRangeYieldNothing) {
  // Kill the particle behind the system's back: the draw still covers it.
  const float dead = 0.0f;
  glNamedBufferSubData(system->particle_buffer(system->current_particle_buffer_index()).handle(),
                       offsetof(Std430Particle, lifetime), sizeof dead, &dead);
  use_rendering(BillboardRendering{0.25f, nullptr});
  system->render();
  EXPECT_EQ(covered_box(), (std::array<int, 4>{SIZE, SIZE, 0, 0}));
}

// The particle moved by the view-projection so that its quad (half-width
// 0.25, half-height 0.5 in clip units) lies beyond one side of the view, or
// reaches into it: a quad wholly outside is not emitted at all (the
// geometry stage generates no primitive), one that reaches in still draws
// the pixels it covers.
struct OffViewCase {
  const char* name;
  glm::vec3 shift;             // of the particle, in clip units
  GLuint primitives;           // generated by the geometry stage
  std::array<int, 2> covered;  // a pixel the quad must cover; {-1, -1} for none
};

void PrintTo(const OffViewCase& c, std::ostream* out) { *out << c.name; }

class OffView : public ParticleRenderTest, public ::testing::WithParamInterface<OffViewCase> {};

TEST_P(OffView, QuadsWhollyOutsideTheViewAreNotEmitted) {
  const OffViewCase& c = GetParam();
  auto& shader = system->particle_shader();
  shader.program.use();
  shader.uniforms.view_project_matrix.set(glm::translate(glm::mat4(1.0f), c.shift));
  use_rendering(BillboardRendering{0.25f, nullptr});
  GLuint query = 0;
  glGenQueries(1, &query);
  glBeginQuery(GL_PRIMITIVES_GENERATED, query);
  system->render();
  glEndQuery(GL_PRIMITIVES_GENERATED);
  GLuint primitives = 0;
  glGetQueryObjectuiv(query, GL_QUERY_RESULT, &primitives);
  glDeleteQueries(1, &query);
  EXPECT_EQ(primitives, c.primitives);
  if (c.covered[0] < 0)
    EXPECT_EQ(covered_box(), (std::array<int, 4>{SIZE, SIZE, 0, 0}));
  else
    EXPECT_TRUE(covered(c.covered[0], c.covered[1]));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OffView,
    ::testing::Values(OffViewCase{"BeyondTheRight", {1.3f, 0.0f, 0.0f}, 0, {-1, -1}},
                      OffViewCase{"BeyondTheLeft", {-1.3f, 0.0f, 0.0f}, 0, {-1, -1}},
                      OffViewCase{"BeyondTheTop", {0.0f, 1.6f, 0.0f}, 0, {-1, -1}},
                      OffViewCase{"BeyondTheFarPlane", {0.0f, 0.0f, 1.5f}, 0, {-1, -1}},
                      OffViewCase{"BeforeTheNearPlane", {0.0f, 0.0f, -1.5f}, 0, {-1, -1}},
                      OffViewCase{"ReachingInFromTheRight", {1.2f, 0.0f, 0.0f}, 2, {31, 16}},
                      OffViewCase{"ReachingInFromTheBottom", {0.0f, -1.4f, 0.0f}, 2, {16, 0}}),
    [](const ::testing::TestParamInfo<OffViewCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace veltrane::particles::testing

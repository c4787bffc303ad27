#include "render/volume/raycast_pass.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "render/volume/volume_model_matrix.hpp"
#include "support/render_target.hpp"
#include "support/volume_pass_fixture.hpp"
#include "volume/density.hpp"
#include "volume/nonzero_box.hpp"
#include "volume/volume_textures.hpp"

namespace veltrane {
namespace {

using testing::RenderTarget;

constexpr int SIZE = 4;
const glm::vec4 CLEAR{0.1f, 0.2f, 0.3f, 0.4f};
const glm::vec3 NO_FACE{0.0f};

// World point of a volume texture coordinate (s, t, r) = (x, z, 1 - y).
glm::vec3 world_of(const glm::vec3& uv) {
  const glm::vec3 box(uv.x, 1.0f - uv.z, uv.y);
  return glm::vec3(volume_model_matrix()[3]) + (box - 0.5f) * VOLUME_BOX_SIZE;
}

std::shared_ptr<Texture> uniform_texture(GLenum internal_format, const glm::vec3& value) {
  auto texture = std::make_shared<Texture>(TextureTarget::Texture2D);
  texture->bind();
  texture->set_min_filter(GL_NEAREST);
  texture->set_mag_filter(GL_NEAREST);
  std::vector<glm::vec3> texels(SIZE * SIZE, value);
  texture->upload_2d(internal_format, SIZE, SIZE, GL_RGB, GL_FLOAT, texels.data());
  return texture;
}

// Density 1 everywhere (the texture repeats), so every sample is the transfer
// function's last texel and the opacity counts the steps taken.
std::shared_ptr<Texture> full_density() {
  auto texture = std::make_shared<Texture>(TextureTarget::Texture3D);
  texture->bind();
  texture->set_wrap(GL_REPEAT);
  texture->set_min_filter(GL_LINEAR);
  texture->set_mag_filter(GL_LINEAR);
  const std::vector<float> ones(8, 1.0f);
  texture->upload_3d(GL_R32F, 2, 2, 2, GL_RED, GL_FLOAT, ones.data());
  return texture;
}

// Opacity after n samples of opacity 0.005, blended over the clear colour.
float blended_alpha(int steps) {
  const float alpha = 1.0f - std::pow(0.995f, static_cast<float>(steps));
  return alpha + CLEAR.a * (1.0f - alpha);
}

class RaycastPassTest : public testing::VolumePassTest {
 protected:
  void SetUp() override {
    VolumePassTest::SetUp();
    auto created = VolumeRaycastPass::create(volume_info(full_density()));
    ASSERT_TRUE(created.has_value()) << created.error().report();
    pass = std::move(*created);
    pass->transfer_function.storage = std::make_shared<Texture>(create_transfer_function_texture());
    pass->resize(SIZE, SIZE);
    target = std::make_unique<RenderTarget>(SIZE, SIZE);
  }
  void TearDown() override {
    pass.reset();
    target.reset();
    VolumePassTest::TearDown();
  }

  glm::vec4 march(const glm::vec3& front, const glm::vec3& back, const glm::vec3& scene_uv,
                  const glm::vec3& eye_uv) {
    pass->front.storage = uniform_texture(GL_RGB16F, front);
    pass->back.storage = uniform_texture(GL_RGB16F, back);
    pass->positions.storage = uniform_texture(GL_RGB32F, world_of(scene_uv));
    scene.eye_position = world_of(eye_uv);
    target->bind_and_clear(CLEAR);
    pass->draw(context(RenderPass::VolumeRaycastPass));
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return target->pixel(1, 2);
  }

  std::unique_ptr<VolumeRaycastPass> pass;
  std::unique_ptr<RenderTarget> target;
};

struct RayCase {
  const char* name;
  glm::vec3 front, back, scene_uv, eye_uv;
  int steps;  // 0: the pixel is left as it was
};

void PrintTo(const RayCase& c, std::ostream* os) { *os << c.name; }

class RaycastCaseTest : public RaycastPassTest, public ::testing::WithParamInterface<RayCase> {};

TEST_P(RaycastCaseTest, TakesTheExpectedNumberOfSteps) {
  const RayCase& c = GetParam();
  glm::vec4 pixel = march(c.front, c.back, c.scene_uv, c.eye_uv);
  EXPECT_NEAR(pixel.a, blended_alpha(c.steps), 1e-4f);
  if (c.steps == 0) EXPECT_EQ(pixel, CLEAR);
}

const glm::vec3 INSIDE{0.5f, 0.5f, 0.5f};
const glm::vec3 OUTSIDE{1.5f, 0.5f, 0.5f};

INSTANTIATE_TEST_SUITE_P(
    Rays, RaycastCaseTest,
    ::testing::Values(
        RayCase{"both_faces_half_unit", {0.25f, 0.5f, 0.5f}, {0.75f, 0.5f, 0.5f}, INSIDE, OUTSIDE, 50},
        RayCase{"two_units_cut_at_128", {0.1f, 0.5f, 0.5f}, {2.1f, 0.5f, 0.5f}, INSIDE, OUTSIDE, 128},
        RayCase{"front_equals_back", INSIDE, INSIDE, INSIDE, OUTSIDE, 0},
        RayCase{"no_face_eye_outside", NO_FACE, NO_FACE, INSIDE, OUTSIDE, 0},
        // Scene geometry hides the back faces around an eye inside the
        // volume: from the eye to the scene surface, half a unit.
        RayCase{"no_face_eye_inside_to_the_scene", NO_FACE, NO_FACE, {0.5f, 0.5f, 1.0f}, INSIDE, 50},
        RayCase{"no_face_eye_inside_scene_beyond", NO_FACE, NO_FACE, {0.5f, 0.5f, 1.3f}, INSIDE, 80},
        RayCase{"back_only_from_the_eye", NO_FACE, {0.5f, 0.5f, 0.75f}, OUTSIDE, {0.5f, 0.5f, 0.25f}, 50},
        RayCase{"front_only_scene_outside", {0.25f, 0.5f, 0.5f}, NO_FACE, OUTSIDE, OUTSIDE, 0},
        RayCase{"front_only_to_the_scene", {0.25f, 0.5f, 0.5f}, NO_FACE, {0.75f, 0.5f, 0.5f}, OUTSIDE,
                50}),
    [](const ::testing::TestParamInfo<RayCase>& info) { return std::string(info.param.name); });

TEST_F(RaycastPassTest, DepthStateIsRestoredAsItWasAndBlendingLeftOff) {
  for (bool depth_on : {true, false}) {
    if (depth_on) glEnable(GL_DEPTH_TEST); else glDisable(GL_DEPTH_TEST);
    glDepthMask(depth_on ? GL_TRUE : GL_FALSE);
    testing::GlCallRecorder recorder;
    march({0.25f, 0.5f, 0.5f}, {0.75f, 0.5f, 0.5f}, INSIDE, OUTSIDE);
    EXPECT_EQ(glIsEnabled(GL_DEPTH_TEST), depth_on ? GL_TRUE : GL_FALSE);
    EXPECT_EQ(get_integer(GL_DEPTH_WRITEMASK), depth_on ? GL_TRUE : GL_FALSE);
    EXPECT_EQ(glIsEnabled(GL_BLEND), GL_FALSE);
    auto blend = recorder.named("glBlendFunc");
    ASSERT_EQ(blend.size(), 1u);
    EXPECT_EQ(blend[0].args, (std::vector<double>{GL_ONE, GL_ONE_MINUS_SRC_ALPHA}));
    ASSERT_EQ(recorder.named("glBlendEquation").size(), 1u);
    EXPECT_EQ(recorder.named("glBlendEquation")[0].args[0], GL_FUNC_ADD);
  }
  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_TRUE);
}

TEST_F(RaycastPassTest, UniformsKeepSharesOfTheInputsAndTheDensity) {
  march({0.25f, 0.5f, 0.5f}, {0.75f, 0.5f, 0.5f}, INSIDE, OUTSIDE);
  EXPECT_EQ(pass->shader.uniforms.front.data.texture, pass->front.storage);
  EXPECT_EQ(pass->shader.uniforms.back.data.texture, pass->back.storage);
  EXPECT_EQ(pass->shader.uniforms.positions.data.texture, pass->positions.storage);
  EXPECT_EQ(pass->shader.uniforms.transfer_function.data.texture, pass->transfer_function.storage);
  EXPECT_EQ(pass->shader.uniforms.volume.data.texture, pass->volume.texture);
  EXPECT_EQ(pass->shader.uniforms.method.data.data, 2u);
}

// The pass holds the last shares of its inputs and of the density texture.
// Before any draw the samplers hold nothing, so every slot's release deletes
// its own image, the volume's the density, before the program goes.
TEST_F(RaycastPassTest, ReleaseDeletesInputsColourDepthAndVolumeThenTheProgram) {
  pass->front.storage = uniform_texture(GL_RGB16F, INSIDE);
  pass->back.storage = uniform_texture(GL_RGB16F, INSIDE);
  pass->positions.storage = uniform_texture(GL_RGB32F, INSIDE);
  const std::vector<std::pair<std::string, GLuint>> expected{
      {"glDeleteTextures", pass->transfer_function.storage->handle()},
      {"glDeleteTextures", pass->front.storage->handle()},
      {"glDeleteTextures", pass->back.storage->handle()},
      {"glDeleteTextures", pass->positions.storage->handle()},
      {"glDeleteTextures", pass->color.storage->handle()},
      {"glDeleteRenderbuffers", pass->depth.storage->handle()},
      {"glDeleteTextures", pass->volume.texture->handle()},
      {"glDeleteProgram", pass->shader.program.handle()}};
  testing::GlCallRecorder recorder;
  pass.reset();
  EXPECT_EQ(recorder.deletions(), expected);
}

// After a draw the samplers share the inputs and the density: those go with
// the shader, after its program.
TEST_F(RaycastPassTest, ReleaseAfterADrawDeletesTheSampledTexturesAfterTheProgram) {
  march({0.25f, 0.5f, 0.5f}, {0.75f, 0.5f, 0.5f}, INSIDE, OUTSIDE);
  const std::vector<std::pair<std::string, GLuint>> first{
      {"glDeleteTextures", pass->color.storage->handle()},
      {"glDeleteRenderbuffers", pass->depth.storage->handle()},
      {"glDeleteProgram", pass->shader.program.handle()}};
  const std::vector<GLuint> sampled{pass->transfer_function.storage->handle(), pass->front.storage->handle(),
                                    pass->back.storage->handle(), pass->positions.storage->handle(),
                                    pass->volume.texture->handle()};
  testing::GlCallRecorder recorder;
  pass.reset();
  const auto deletions = recorder.deletions();
  ASSERT_EQ(deletions.size(), first.size() + sampled.size());
  EXPECT_EQ(std::vector(deletions.begin(), deletions.begin() + 3), first);
  std::vector<GLuint> after;
  for (auto it = deletions.begin() + 3; it != deletions.end(); ++it) {
    EXPECT_EQ(it->first, "glDeleteTextures");
    after.push_back(it->second);
  }
  EXPECT_THAT(after, ::testing::UnorderedElementsAreArray(sampled));
}

// A pass over a density whose non-zero box comes with it, drawn with and
// without that box for rays given per pixel.
class SkipComparisonTest : public testing::VolumePassTest {
 protected:
  static constexpr int PIXELS = 16;

  void TearDown() override {
    pass.reset();
    target.reset();
    VolumePassTest::TearDown();
  }

  void make_pass(VolumeInfo volume, const std::vector<glm::vec3>& entries, const std::vector<glm::vec3>& exits) {
    auto created = VolumeRaycastPass::create(std::move(volume));
    ASSERT_TRUE(created.has_value()) << created.error().report();
    pass = std::move(*created);
    box = pass->volume.nonzero;
    pass->transfer_function.storage = std::make_shared<Texture>(create_transfer_function_texture());
    pass->resize(PIXELS, PIXELS);
    pass->front.storage = texture_of(entries);
    pass->back.storage = texture_of(exits);
    pass->positions.storage = texture_of(std::vector<glm::vec3>(PIXELS * PIXELS, glm::vec3(0.0f)));
    scene.eye_position = world_of(OUTSIDE);
    target = std::make_unique<RenderTarget>(PIXELS, PIXELS);
  }

  static std::shared_ptr<Texture> texture_of(const std::vector<glm::vec3>& texels) {
    auto texture = std::make_shared<Texture>(TextureTarget::Texture2D);
    texture->bind();
    texture->set_min_filter(GL_NEAREST);
    texture->set_mag_filter(GL_NEAREST);
    texture->upload_2d(GL_RGB32F, PIXELS, PIXELS, GL_RGB, GL_FLOAT, texels.data());
    return texture;
  }

  std::vector<glm::vec4> render(const NonzeroBox& with_box, GLuint method) {
    pass->volume.nonzero = with_box;
    glProgramUniform1ui(pass->shader.program.handle(),
                        glGetUniformLocation(pass->shader.program.handle(), "method"), method);
    target->bind_and_clear(glm::vec4(0.0f));
    pass->draw(context(RenderPass::VolumeRaycastPass));
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return target->pixels();
  }

  static int differing(const std::vector<glm::vec4>& a, const std::vector<glm::vec4>& b) {
    int count = 0;
    for (std::size_t i = 0; i < a.size(); ++i) count += a[i] != b[i] ? 1 : 0;
    return count;
  }

  // Skipping the steps outside the box gives bit for bit the image of the
  // full march, and that image shows the density.
  void expect_the_box_changes_no_pixel(GLuint method) {
    const auto full = render(NonzeroBox::unbounded(), method);
    EXPECT_EQ(differing(full, render(box, method)), 0) << "method " << method;
    int coloured = 0;
    for (const auto& p : full) coloured += p != full[0] ? 1 : 0;
    EXPECT_GT(coloured, PIXELS) << "too few rays meet the density to show anything, method " << method;
  }

  std::unique_ptr<VolumeRaycastPass> pass;
  std::unique_ptr<RenderTarget> target;
  NonzeroBox box;  // the one the density came with
};

// Rays in many directions through a density that is non-zero only in a blob
// off the cube's centre.
class RaycastSkippingTest : public SkipComparisonTest {
 protected:
  static constexpr std::uint32_t TEXELS = 16;

  void SetUp() override {
    SkipComparisonTest::SetUp();
    density_values.assign(TEXELS * TEXELS * TEXELS, 0.0f);
    for (std::uint32_t z = 4; z <= 10; ++z)
      for (std::uint32_t y = 6; y <= 9; ++y)
        for (std::uint32_t x = 5; x <= 8; ++x)
          density_values[(z * TEXELS + y) * TEXELS + x] = 0.3f + 0.1f * static_cast<float>((x + 2 * y + z) % 8);
    // Row 0 runs along r only (no change in s and t), row 1 along s only;
    // the other rows cross the cube from varied entry points to varied exit
    // points, some through the blob and some past it.
    std::vector<glm::vec3> entries, exits;
    for (int y = 0; y < PIXELS; ++y)
      for (int x = 0; x < PIXELS; ++x) {
        const float u = static_cast<float>(x) / (PIXELS - 1);
        const float v = static_cast<float>(y) / (PIXELS - 1);
        if (y == 0) {
          entries.emplace_back(u, 0.45f, 0.02f);
          exits.emplace_back(u, 0.45f, 0.98f);
        } else if (y == 1) {
          entries.emplace_back(0.01f, u, 0.5f);
          exits.emplace_back(0.99f, u, 0.5f);
        } else {
          entries.emplace_back(u, v, 0.02f);
          exits.emplace_back(1.0f - v, 0.1f + 0.8f * u, 0.98f - 0.5f * u * v);
        }
      }
    make_pass(VolumeInfo::of_density(create_density_texture(density_values, TEXELS), density_values, TEXELS,
                                     VOLUME_BOX_SIZE, mars()),
              entries, exits);
  }

  std::vector<float> density_values;
};

// A transfer function that gives colour to density 0 as well.
std::shared_ptr<Texture> ramp_from_faint_red() {
  auto transfer = std::make_shared<Texture>(TextureTarget::Texture1D);
  transfer->bind();
  const std::vector<glm::vec4> texels{{0.01f, 0.0f, 0.0f, 0.01f}, {0.0f, 0.0f, 0.1f, 0.1f}};
  transfer->upload_1d(GL_RGBA32F, 2, GL_RGBA, GL_FLOAT, texels.data());
  transfer->set_min_filter(GL_LINEAR);
  transfer->set_mag_filter(GL_LINEAR);
  transfer->set_wrap(GL_CLAMP_TO_EDGE);
  return transfer;
}

struct SkipCase {
  const char* name;
  GLuint method;
  bool faint_red_at_zero;  // else the demo's transfer function, clear at 0
};

void PrintTo(const SkipCase& c, std::ostream* os) { *os << c.name; }

class RaycastSkippingCaseTest : public RaycastSkippingTest, public ::testing::WithParamInterface<SkipCase> {};

// (First hit with the demo's transfer function shows nothing: its first hits
// are faint densities that map to the clear first texel.)
TEST_P(RaycastSkippingCaseTest, TheBoxChangesNoPixel) {
  const SkipCase& c = GetParam();
  if (c.faint_red_at_zero) pass->transfer_function.storage = ramp_from_faint_red();
  EXPECT_EQ(box.min, nonzero_box(density_values, TEXELS).min);
  expect_the_box_changes_no_pixel(c.method);
}

INSTANTIATE_TEST_SUITE_P(Methods, RaycastSkippingCaseTest,
                         ::testing::Values(SkipCase{"maximum_intensity", 1, false},
                                           SkipCase{"alpha_compositing", 2, false},
                                           SkipCase{"maximum_intensity_red_at_zero", 1, true},
                                           // The zero samples add colour here:
                                           // every step is marched.
                                           SkipCase{"alpha_compositing_red_at_zero", 2, true},
                                           SkipCase{"first_hit_red_at_zero", 3, true}),
                         [](const ::testing::TestParamInfo<SkipCase>& info) { return std::string(info.param.name); });

TEST_F(RaycastSkippingTest, NoSampleIsTakenOutsideTheBox) {
  // A box on the far side of the cube from the blob, and an empty one: the
  // blob is never sampled.
  for (const NonzeroBox& far : {NonzeroBox{glm::vec3(0.8f), glm::vec3(0.9f)}, NonzeroBox{glm::vec3(1.0f), glm::vec3(0.0f)}})
    for (const auto& p : render(far, 2)) ASSERT_EQ(p, glm::vec4(0.0f));
}

// A point on the surface of the volume's bounding box, which reaches half the
// cube's side past each face: face 0 to 5, (a, b) across it, both in [0, 1].
glm::vec3 on_box_face(int face, float a, float b) {
  const float side = face % 2 == 0 ? -0.5f : 1.5f;
  const float p = 2.0f * a - 0.5f, q = 2.0f * b - 0.5f;
  switch (face / 2) {
    case 0: return {side, p, q};
    case 1: return {p, side, q};
    default: return {p, q, side};
  }
}

// The show's own volume: 256^3 texels of the demo's ball and noise. Its box
// is widened by two texels, less than one 0.01 step of the march, so the
// margin of whole steps that the skip keeps is all that protects its samples.
class DemoVolumeSkippingTest : public SkipComparisonTest {
 protected:
  void SetUp() override {
    SkipComparisonTest::SetUp();
    const DensityData data = fill_volume(OpenSimplexNoise(VOLUME_NOISE_SEED), VOLUME_RADIUS, VOLUME_NOISE_SCALE);
    // Rows 0 and 1 along one texture axis only, through the ball's middle and
    // past its corners; the others between pseudo-random points on two
    // different faces of the bounding box, as the box passes give them.
    std::vector<glm::vec3> entries, exits;
    std::uint32_t seed = 12345u;
    const auto next = [&seed] {
      seed = seed * 1664525u + 1013904223u;
      return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
    };
    for (int y = 0; y < PIXELS; ++y)
      for (int x = 0; x < PIXELS; ++x) {
        const float u = static_cast<float>(x) / (PIXELS - 1);
        if (y == 0) {
          entries.push_back(on_box_face(4, u, 0.5f));
          exits.push_back(on_box_face(5, u, 0.5f));
        } else if (y == 1) {
          entries.push_back(on_box_face(1, 0.3f, u));
          exits.push_back(on_box_face(0, 0.3f, u));
        } else {
          const int from = static_cast<int>(next() * 6.0f) % 6;
          const int to = (from + 1 + static_cast<int>(next() * 5.0f) % 5) % 6;
          const float a = next(), b = next();
          entries.push_back(on_box_face(from, a, b));
          const float c = next(), d = next();
          exits.push_back(on_box_face(to, c, d));
        }
      }
    make_pass(VolumeInfo::of_density(create_density_texture(data), data, VOLUME_BOX_SIZE, mars()), entries, exits);
  }
};

TEST_F(DemoVolumeSkippingTest, TheBoxChangesNoPixel) {
  // The ball reaches every face of the cube: the box is the cube widened by
  // two texels, which is less than a step.
  const float widening = 2.0f / static_cast<float>(VOLUME_DIMENSION);
  ASSERT_LT(widening, 0.01f);
  for (int axis = 0; axis < 3; ++axis) {
    EXPECT_FLOAT_EQ(box.min[axis], 0.5f / VOLUME_DIMENSION - widening) << "axis " << axis;
    EXPECT_FLOAT_EQ(box.max[axis], 1.0f - 0.5f / VOLUME_DIMENSION + widening) << "axis " << axis;
  }
  // Alpha compositing is the show's; first hit would show nothing here, its
  // first hits being faint densities at the ball's edge.
  for (GLuint method : {1u, 2u}) expect_the_box_changes_no_pixel(method);
}

}  // namespace
}  // namespace veltrane

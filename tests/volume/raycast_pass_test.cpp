/*
 * Draws the volume ray-cast pass into a 4×4 target, with uniform front-face, back-face and
 * scene-position textures over a density of 1 everywhere. Each sample adds opacity 0.005, so the
 * alpha of one pixel reveals how many steps the ray took. The cases cover rays between both faces,
 * a ray cut short at 128 steps, missing faces with the eye inside or outside, and scene geometry
 * that ends the ray. Two further tests check the GL state the pass leaves behind, and that its
 * shader uniforms share the pass's textures.
 */
#include "render/volume/raycast_pass.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "render/volume/volume_model_matrix.hpp"
#include "volume/render_target.hpp"
#include "volume/volume_pass_fixture.hpp"
#include "volume/volume_textures.hpp"

namespace veltrane {
namespace {

using testing::RenderTarget;

constexpr int SIZE = 4;
const glm::vec4 CLEAR{0.1f, 0.2f, 0.3f, 0.4f};
const glm::vec3 NO_FACE{0.0f};

// World point of a volume texture coordinate (s, t, r) = (x, z, 1 - y).
glm::vec3 world_of(const glm::vec3& uv) {
  // Inverts the mapping (s, t, r) = (x, z, 1 − y). (0.5, 0.5, 0.5) lands on the box's centre, the
  // model matrix's translation; (1.5, 0.5, 0.5) lies one box width along x, outside the box.
  const glm::vec3 box(uv.x, 1.0f - uv.z, uv.y);
  return glm::vec3(volume_model_matrix()[3]) + (box - 0.5f) * VOLUME_BOX_SIZE;
}

std::shared_ptr<Texture> uniform_texture(GLenum internal_format, const glm::vec3& value) {
  auto texture = std::make_shared<Texture>(TextureTarget::Texture2D);
  texture->bind();
  // Nearest filtering with equal texels makes every pixel read the value exactly.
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
  // Repeating a cube of all ones with linear filtering gives exactly 1 at any coordinate,
  // including those outside [0, 1].
  texture->set_wrap(GL_REPEAT);
  texture->set_min_filter(GL_LINEAR);
  texture->set_mag_filter(GL_LINEAR);
  const std::vector<float> ones(8, 1.0f);
  texture->upload_3d(GL_R32F, 2, 2, 2, GL_RED, GL_FLOAT, ones.data());
  return texture;
}

// Opacity after n samples of opacity 0.005, blended over the clear colour.
float blended_alpha(int steps) {
  // Example: 50 steps give 1 − 0.995⁵⁰ ≈ 0.2217; over the clear alpha of 0.4 that makes 0.2217 +
  // 0.4 × 0.7783 ≈ 0.533; 0 steps leave 0.4.
  const float alpha = 1.0f - std::pow(0.995f, static_cast<float>(steps));
  // The blend is ONE, ONE_MINUS_SRC_ALPHA, so the target's alpha becomes the source alpha plus the
  // old alpha times (1 − source alpha).
  return alpha + CLEAR.a * (1.0f - alpha);
}

class RaycastPassTest : public testing::VolumePassTest {
 protected:
  void SetUp() override {
    VolumePassTest::SetUp();
    auto created = VolumeRaycastPass::create(volume_info(full_density()));
    // On failure, the stream shows the error's report.
    ASSERT_TRUE(created.has_value()) << created.error().report();
    pass = std::move(*created);
    // Uses the transfer function from create_transfer_function_texture; the alpha formula above
    // relies on density 1 mapping to opacity 0.005.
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

// Half a unit takes 50 steps, that is 100 per unit, so two units would need 200 and are cut at
// 128. A scene at 1.3 seen from an eye at 0.5 gives 0.8 units, or 80 steps.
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
  // Runs the same draw with depth testing and depth writes both on, then both off.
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
    // The recorder keeps arguments as doubles, so the enums are compared as numbers.
    EXPECT_EQ(blend[0].args, (std::vector<double>{GL_ONE, GL_ONE_MINUS_SRC_ALPHA}));
    ASSERT_EQ(recorder.named("glBlendEquation").size(), 1u);
    EXPECT_EQ(recorder.named("glBlendEquation")[0].args[0], GL_FUNC_ADD);
  }
  // The loop ends with depth off, so this restores the state the fixture set up.
  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_TRUE);
}

TEST_F(RaycastPassTest, UniformsKeepSharesOfTheInputsAndTheDensity) {
  march({0.25f, 0.5f, 0.5f}, {0.75f, 0.5f, 0.5f}, INSIDE, OUTSIDE);
  // Compares shared pointers: the uniforms must hold the pass's own textures, not copies of them.
  EXPECT_EQ(pass->shader.front.data.texture, pass->front.storage);
  EXPECT_EQ(pass->shader.back.data.texture, pass->back.storage);
  EXPECT_EQ(pass->shader.positions.data.texture, pass->positions.storage);
  EXPECT_EQ(pass->shader.transfer_function.data.texture, pass->transfer_function.storage);
  EXPECT_EQ(pass->shader.volume.data.texture, pass->volume.texture);
  EXPECT_EQ(pass->shader.method.data.data, 2u);
}

}  // namespace
}  // namespace veltrane

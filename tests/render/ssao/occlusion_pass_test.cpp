#include "render/ssao/occlusion_pass.hpp"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>
#include <limits>

#include "core/fatal.hpp"
#include "render/ssao/kernel_samples.hpp"
#include "support/screen_pass_fixture.hpp"

namespace veltrane::testing {
namespace {

constexpr int SIZE = 32;

// A view-space G-buffer made by casting the camera's pixel rays at planes.
struct ViewGBuffer {
  std::vector<glm::vec4> positions;
  std::vector<glm::vec4> normals;
};

struct Plane {
  glm::vec3 normal;
  float offset;  // points p with dot(normal, p) == offset
};

// The camera at the origin looking along -z with a 90 degree field of view;
// each pixel shows the nearest plane its ray hits, or nothing (zeros).
ViewGBuffer cast_planes(const std::vector<Plane>& planes) {
  ViewGBuffer g{std::vector<glm::vec4>(SIZE * SIZE, glm::vec4(0.0f)),
                std::vector<glm::vec4>(SIZE * SIZE, glm::vec4(0.0f))};
  for (int y = 0; y < SIZE; ++y) {
    for (int x = 0; x < SIZE; ++x) {
      const glm::vec3 ray((x + 0.5f) / SIZE * 2.0f - 1.0f, (y + 0.5f) / SIZE * 2.0f - 1.0f, -1.0f);
      float nearest = std::numeric_limits<float>::infinity();
      for (const auto& plane : planes) {
        const float along = glm::dot(plane.normal, ray);
        const float t = along != 0.0f ? plane.offset / along : -1.0f;
        if (t > 0.0f && t < nearest) {
          nearest = t;
          g.positions[y * SIZE + x] = glm::vec4(ray * t, 1.0f);
          g.normals[y * SIZE + x] = glm::vec4(plane.normal, 0.0f);
        }
      }
    }
  }
  return g;
}

const Plane WALL{{0.0f, 0.0f, 1.0f}, -6.0f};   // facing the camera, 6 away
const Plane FLOOR{{0.0f, 1.0f, 0.0f}, -2.0f};  // 2 below the camera

class SsaoOcclusionPassTest : public ScreenPassTest {
 protected:
  void SetUp() override {
    ScreenPassTest::SetUp();
    scene.project_matrix = glm::perspective(glm::radians(90.0f), 1.0f, 0.1f, 100.0f);
    auto created = SsaoOcclusionPass::create();
    ASSERT_TRUE(created.has_value()) << created.error().report();
    pass = std::move(*created);
    pass->resize(SIZE, SIZE);
  }

  // The red channel of the occlusion image for this G-buffer.
  std::vector<float> occlusion_of(const ViewGBuffer& g) {
    pass->positions.storage = make_float_texture(SIZE, SIZE, g.positions);
    pass->normals.storage = make_float_texture(SIZE, SIZE, g.normals);
    FrameBuffer frame_buffer;
    pass->attach(frame_buffer);
    frame_buffer.update_draw_buffers();
    glViewport(0, 0, SIZE, SIZE);
    draw(*pass);
    std::vector<float> red;
    for (const auto& texel : texels_of(*pass->occlusion.storage)) red.push_back(texel.r);
    return red;
  }

  std::unique_ptr<SsaoOcclusionPass> pass;
};

TEST_F(SsaoOcclusionPassTest, OpenWallIsNotOccluded) {
  for (float value : occlusion_of(cast_planes({WALL}))) ASSERT_EQ(value, 1.0f);
}

TEST_F(SsaoOcclusionPassTest, CornerBetweenWallAndFloorIsOccluded) {
  const auto g = cast_planes({WALL, FLOOR});
  const auto occlusion = occlusion_of(g);
  float darkest_at_crease = 1.0f;
  float darkest_within_radius = 1.0f;  // between 1 and 2.5 above the floor
  for (int i = 0; i < SIZE * SIZE; ++i) {
    const glm::vec3 p(g.positions[i]);
    if (p.y > 2.0f + 1e-3f) {
      // More than the radius (4) above the floor: nothing within reach.
      ASSERT_EQ(occlusion[i], 1.0f) << "pixel " << i;
    }
    const bool on_wall = p.z < -6.0f + 1e-3f;
    if (on_wall && p.y < -1.0f) darkest_at_crease = std::min(darkest_at_crease, occlusion[i]);
    if (on_wall && p.y > -1.0f && p.y < 0.5f) darkest_within_radius = std::min(darkest_within_radius, occlusion[i]);
    ASSERT_GE(occlusion[i], 0.0f);
    ASSERT_LE(occlusion[i], 1.0f);
  }
  EXPECT_LT(darkest_at_crease, 0.9f);
  EXPECT_LT(darkest_within_radius, 1.0f);
}

struct KernelCase {
  std::size_t occluding;  // of the first 32 samples
  float expected;         // (1 - occluding / 32) ^ 1.5
  friend void PrintTo(const KernelCase& c, std::ostream* out) { *out << c.occluding << " occluding"; }
};

class SsaoKernelUseTest : public SsaoOcclusionPassTest, public ::testing::WithParamInterface<KernelCase> {};

// A sample straight behind the wall (against the normal) is always occluded
// at full range weight; a zero sample never is. Only the first 32 samples
// count, so the other 96 are set to occlude and must change nothing.
TEST_P(SsaoKernelUseTest, OnlyTheFirstThirtyTwoSamplesCount) {
  const glm::vec3 behind(0.0f, 0.0f, -0.5f);
  pass->kernel_samples.fill(behind);
  for (std::size_t i = GetParam().occluding; i < SSAO_KERNEL_READ; ++i) pass->kernel_samples[i] = glm::vec3(0.0f);
  for (float value : occlusion_of(cast_planes({WALL}))) ASSERT_NEAR(value, GetParam().expected, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Samples, SsaoKernelUseTest,
                         ::testing::Values(KernelCase{0, 1.0f}, KernelCase{8, 0.649519f},
                                           KernelCase{16, 0.353553f}, KernelCase{32, 0.0f}),
                         [](const auto& info) { return std::to_string(info.param.occluding) + "_occluding"; });

// Without geometry the normal is zero and cannot be normalised; such pixels
// must come out unoccluded rather than undefined, or the blur would carry
// garbage into the covered pixels beside them.
TEST_F(SsaoOcclusionPassTest, PixelsWithoutGeometryAreUnoccluded) {
  // The floor alone: the upper half of the picture shows nothing.
  const auto g = cast_planes({FLOOR});
  const auto occlusion = occlusion_of(g);
  for (int i = 0; i < SIZE * SIZE; ++i) {
    if (g.normals[i] == glm::vec4(0.0f)) {
      ASSERT_EQ(occlusion[i], 1.0f) << "pixel " << i;
    } else {
      ASSERT_TRUE(std::isfinite(occlusion[i]));
    }
  }
}

TEST_F(SsaoOcclusionPassTest, StartsWithTheProgramsRadiusAndBias) {
  const auto shader = pass->shader.read();
  EXPECT_EQ(shader->uniforms.radius.data.data, 4.0f);
  EXPECT_EQ(shader->uniforms.bias.data.data, 0.25f);
  pass->resize(12, 5);
  expect_storage(*pass->occlusion.storage, GL_RGBA16F, 12, 5);
  EXPECT_EQ(pass->name(), "ssao occlusion");
  EXPECT_EQ(pass->kind(), RenderPass::SsaoOcclusionPass);
}

// The demo changes radius and bias through its own share of the shader; the
// pass keeps using whatever the program holds.
TEST_F(SsaoOcclusionPassTest, ValuesSetThroughAnotherShareReachTheDraw) {
  const auto g = cast_planes({WALL, FLOOR});
  const auto before = occlusion_of(g);
  Shared<SsaoOcclusionShader> timeline_share = pass->shader;
  {
    const auto shader = timeline_share.write();
    shader->program.use();
    shader->uniforms.radius.set(4.0f / 15.0f);
    shader->uniforms.bias.set(0.25f / 15.0f);
  }
  const auto after = occlusion_of(g);
  GLfloat radius = 0.0f;
  const auto shader = pass->shader.read();
  glGetUniformfv(shader->program.handle(), shader->uniforms.radius.data.uniform.location, &radius);
  EXPECT_FLOAT_EQ(radius, 4.0f / 15.0f);
  EXPECT_NE(before, after);
}

TEST_F(SsaoOcclusionPassTest, DrawWhileAnotherHolderUsesTheShaderIsAFatalStop) {
  Shared<SsaoOcclusionShader> other = pass->shader;
  const auto in_use = other.write();
  EXPECT_THROW(draw(*pass), FatalStop);
}

TEST_F(SsaoOcclusionPassTest, UploadsTheWholeKernelEveryDraw) {
  pass->positions.storage = make_constant_texture(4, 4, glm::vec4(0.0f));
  GlCallRecorder recorder;
  draw(*pass);
  const auto uploads = recorder.named("glUniform3fv");
  ASSERT_EQ(uploads.size(), 1u);
  EXPECT_EQ(uploads[0].args.at(0), static_cast<double>(pass->shader.read()->uniforms.samples.location));
  EXPECT_EQ(uploads[0].args.at(1), 128.0);
  EXPECT_EQ(recorder.named("glUniformMatrix4fv").size(), 1u);
  EXPECT_EQ(recorder.named("glDrawElements").size(), 1u);
}

}  // namespace
}  // namespace veltrane::testing

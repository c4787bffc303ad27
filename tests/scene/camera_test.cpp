#include "scene/camera.hpp"

#include <gtest/gtest.h>
#include <tiny_gltf.h>

#include <numbers>

#include "support/fatal_expect.hpp"
#include "support/glm_expect.hpp"
#include "support/log_capture.hpp"

namespace veltrane {
namespace {

using testing::fatal_message;

TEST(Camera, PerspectiveWithoutAspectAndFarTakesTheDefaults) {
  tinygltf::Camera c;
  c.type = "perspective";
  c.perspective.yfov = 0.8;
  c.perspective.znear = 0.1;
  const auto camera = Camera::from_gltf(c);
  EXPECT_FLOAT_EQ(camera.yfov, 0.8f);
  EXPECT_FLOAT_EQ(camera.aspect_ratio, 1.7777778f);
  EXPECT_FLOAT_EQ(camera.near, 0.1f);
  EXPECT_FLOAT_EQ(camera.far, 2100.0f);
}

TEST(Camera, OrthographicIsLoggedAndStops) {
  const testing::LogCapture log;
  tinygltf::Camera c;
  c.type = "orthographic";
  EXPECT_EQ(fatal_message([&] { Camera::from_gltf(c); }), "Orthographic camera not supported");
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.lines()[0].level, spdlog::level::err);
  EXPECT_EQ(log.lines()[0].logger, "veltrane::scene::camera");
}

TEST(Camera, QuarterTurnProjection) {
  const Camera camera{std::numbers::pi_v<float> / 2, 1, 1, 3};
  const glm::mat4 p = camera.perspective();
  const glm::mat4 expected(glm::vec4(1, 0, 0, 0), glm::vec4(0, 1, 0, 0), glm::vec4(0, 0, -2, -1),
                           glm::vec4(0, 0, -3, 0));
  testing::expect_near(p, expected, 1e-6f);
}

struct BadCamera {
  const char* name;
  Camera camera;
  std::string message;
};

class CameraChecks : public ::testing::TestWithParam<BadCamera> {};

TEST_P(CameraChecks, StopWithTheFirstFailingCondition) {
  EXPECT_EQ(fatal_message([&] { GetParam().camera.perspective(); }), GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CameraChecks,
    ::testing::Values(
        BadCamera{"zero_field_of_view", {0, 1, 1, 3}, "The vertical field of view cannot be below zero, found: 0"},
        BadCamera{"all_zero_but_a_negative_field_of_view", {-1, 0, 0, 0},
                  "The vertical field of view cannot be below zero, found: -1"},
        BadCamera{"field_of_view_above_a_half_turn", {4, 1, 1, 3},
                  "The vertical field of view cannot be greater than a half turn, found: 4"},
        BadCamera{"zero_aspect_ratio", {1, 0, 1, 3}, "The absolute aspect ratio cannot be zero, found: 0"},
        BadCamera{"zero_near_plane", {1, 1, 0, 3}, "The near plane distance cannot be below zero, found: 0"},
        BadCamera{"negative_far_plane", {1, 1, 1, -2}, "The far plane distance cannot be below zero, found: -2"},
        BadCamera{"far_plane_at_the_near_plane", {1, 1, 2, 2},
                  "The far plane and near plane are too close, found: far: 2, near: 2"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Camera, NegativeAspectRatioIsAccepted) {
  const glm::mat4 p = Camera{1, -2, 1, 3}.perspective();
  EXPECT_LT(p[0][0], 0.0f);
}

}  // namespace
}  // namespace veltrane

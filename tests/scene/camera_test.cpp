/*
 * Tests building a Camera from a glTF perspective camera and turning it into a projection.
 * from_gltf takes flags saying whether aspect ratio and far plane were present, filling defaults
 * for absent ones and stopping on orthographic cameras. perspective() checks the values in a fixed
 * order and stops on the first failing one. fatal_message returns the message a stop produced, so
 * stops compare as text.
 */
#include "scene/camera.hpp"

#include <gtest/gtest.h>
#include <tiny_gltf.h>

#include <fstream>
#include <numbers>

#include "gltf/gltf_import.hpp"
#include "support/fatal_expect.hpp"
#include "support/glm_expect.hpp"
#include "support/log_capture.hpp"
#include "support/temp_file.hpp"

namespace veltrane {
namespace {

using testing::fatal_message;

TEST(Camera, PerspectiveWithoutAspectAndFarTakesTheDefaults) {
  tinygltf::Camera c;
  c.type = "perspective";
  c.perspective.yfov = 0.8;
  c.perspective.znear = 0.1;
  // Both flags say absent, so the zero-valued fields give way to the defaults 1.7777778 and 2100
  // checked below.
  const auto camera = Camera::from_gltf(c, {.aspect_ratio = false, .zfar = false});
  EXPECT_FLOAT_EQ(camera.yfov, 0.8f);
  EXPECT_FLOAT_EQ(camera.aspect_ratio, 1.7777778f);
  EXPECT_FLOAT_EQ(camera.near, 0.1f);
  EXPECT_FLOAT_EQ(camera.far, 2100.0f);
}

// The expected Camera lists yfov, aspect ratio, near and far as from_gltf should yield them,
// defaults included, before perspective() runs its checks.
struct CameraFileCase {
  const char* name;
  const char* perspective;  // the JSON of the file's perspective object
  Camera camera;
  std::string stop;  // the projection's stop, or empty
};

class CameraFromFile : public ::testing::TestWithParam<CameraFileCase> {};

// The reader reports 0 for an absent value and for a value of 0 alike: only
// the absent one takes the default.
TEST_P(CameraFromFile, TakesADefaultOnlyForAnAbsentValue) {
  const auto path = testing::test_temp_path("camera.gltf");
  // The stream is a temporary, so it is flushed and closed at the end of this statement, before
  // the importer reads the file.
  std::ofstream(path) << R"({"asset":{"version":"2.0"},"cameras":[{"type":"perspective","perspective":)"
                      << GetParam().perspective << "}]}";
  std::string error;
  const auto imported = gltf::import_file(path.string(), error);
  ASSERT_TRUE(imported.has_value()) << error;
  ASSERT_EQ(imported->camera_values.size(), 1u);
  // camera_values holds per camera the presence flags the importer found, which is how from_gltf
  // tells an absent value from a read 0.
  const auto camera = Camera::from_gltf(imported->model.cameras.at(0), imported->camera_values[0]);
  const Camera& expected = GetParam().camera;
  EXPECT_FLOAT_EQ(camera.yfov, expected.yfov);
  EXPECT_FLOAT_EQ(camera.aspect_ratio, expected.aspect_ratio);
  EXPECT_FLOAT_EQ(camera.near, expected.near);
  EXPECT_FLOAT_EQ(camera.far, expected.far);
  if (GetParam().stop.empty())
    camera.perspective();
  else
    EXPECT_EQ(fatal_message([&] { camera.perspective(); }), GetParam().stop);
}

// A present 0 is kept as given, so ZeroFarPlane and ZeroAspectRatio keep their zeros and stop only
// in perspective().
INSTANTIATE_TEST_SUITE_P(
    Cases, CameraFromFile,
    ::testing::Values(
        CameraFileCase{"AspectRatioAndFarPlaneAbsent", R"({"yfov":0.8,"znear":0.1})", {0.8f, 1.7777778f, 0.1f, 2100},
                       ""},
        CameraFileCase{"BothPresent", R"({"yfov":0.8,"znear":0.1,"aspectRatio":2,"zfar":50})", {0.8f, 2, 0.1f, 50},
                       ""},
        CameraFileCase{"ZeroFarPlane", R"({"yfov":0.8,"znear":0.1,"aspectRatio":1.5,"zfar":0})",
                       {0.8f, 1.5f, 0.1f, 0}, "The far plane distance cannot be below zero, found: 0"},
        CameraFileCase{"ZeroAspectRatio", R"({"yfov":0.8,"znear":0.1,"aspectRatio":0,"zfar":50})",
                       {0.8f, 0, 0.1f, 50}, "The absolute aspect ratio cannot be zero, found: 0"},
        // The reader ignores a value that is not a number.
        CameraFileCase{"MembersThatAreNotNumbers", R"({"yfov":0.8,"znear":0.1,"aspectRatio":null,"zfar":"far"})",
                       {0.8f, 1.7777778f, 0.1f, 2100}, ""},
        CameraFileCase{"NegativeFarPlaneAsGiven", R"({"yfov":0.8,"znear":0.1,"zfar":-5})",
                       {0.8f, 1.7777778f, 0.1f, -5}, "The far plane distance cannot be below zero, found: -5"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Camera, OrthographicIsLoggedAndStops) {
  // The capture collects the lines logged while it lives, so exactly the one error from from_gltf
  // is seen.
  const testing::LogCapture log;
  tinygltf::Camera c;
  c.type = "orthographic";
  EXPECT_EQ(fatal_message([&] { Camera::from_gltf(c, {.aspect_ratio = false, .zfar = false}); }),
            "Orthographic camera not supported");
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.lines()[0].level, spdlog::level::err);
  EXPECT_EQ(log.lines()[0].logger, "veltrane::scene::camera");
}

TEST(Camera, QuarterTurnProjection) {
  const Camera camera{std::numbers::pi_v<float> / 2, 1, 1, 3};
  const glm::mat4 p = camera.perspective();
  // Columns as glm stores them, matching the standard perspective matrix: a yfov of half of pi
  // gives a scale of 1/tan(pi/4) = 1 with aspect 1; near 1 and far 3 give (3 + 1)/(1 - 3) = -2 and
  // 2 x 3 x 1/(1 - 3) = -3.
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

// The case with yfov -1 and all else 0 fails every check yet names the field of view, so the
// checks run in the order the cases list them: field of view, aspect ratio, near, far, then the
// gap between far and near.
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
  // Only a zero aspect ratio is refused; with -2 the x scale p[0][0] comes out negative.
  EXPECT_LT(p[0][0], 0.0f);
}

}  // namespace
}  // namespace veltrane

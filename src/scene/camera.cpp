/*
 * Builds a Camera from a glTF perspective camera, using default values for an absent aspect ratio
 * or far plane. perspective() checks that every value can be projected and then builds the OpenGL
 * projection matrix. The logger is shared by the file's functions.
 */
#include "scene/camera.hpp"

#include <tiny_gltf.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "core/fatal.hpp"
#include "core/log.hpp"
#include "core/value_text.hpp"

namespace veltrane {
namespace {

// The function-local static creates the logger on its first call and reuses it afterwards.
const auto& logger() {
  static const auto instance = logging::get("veltrane::scene::camera");
  return instance;
}

constexpr float DEFAULT_ASPECT_RATIO = 16.0f / 9.0f;
constexpr float DEFAULT_FAR = 2100.0f;

}  // namespace

Camera Camera::from_gltf(const tinygltf::Camera& camera, gltf::CameraValuesPresent present) {
  // reject logs the message at Error level and then stops, so an orthographic camera never yields
  // a Camera.
  if (camera.type != "perspective") reject(*logger(), "Orthographic camera not supported");
  const auto& p = camera.perspective;
  return Camera{
      .yfov = static_cast<float>(p.yfov),
      .aspect_ratio = present.aspect_ratio ? static_cast<float>(p.aspectRatio) : DEFAULT_ASPECT_RATIO,
      .near = static_cast<float>(p.znear),
      .far = present.zfar ? static_cast<float>(p.zfar) : DEFAULT_FAR,
  };
}

glm::mat4 Camera::perspective() const {
  constexpr float EPSILON = std::numeric_limits<float>::epsilon();
  // The comparisons are negated so that a NaN also fails: NaN > 0 is false, so the condition is
  // true.
  if (!(yfov > 0.0f))
    fatal(fmt::format("The vertical field of view cannot be below zero, found: {}", yfov));
  if (!(yfov < std::numbers::pi_v<float>))
    fatal(fmt::format("The vertical field of view cannot be greater than a half turn, found: {}", yfov));
  if (!(std::abs(aspect_ratio) > EPSILON))
    fatal(fmt::format("The absolute aspect ratio cannot be zero, found: {}", aspect_ratio));
  if (!(near > 0.0f))
    fatal(fmt::format("The near plane distance cannot be below zero, found: {}", near));
  if (!(far > 0.0f))
    fatal(fmt::format("The far plane distance cannot be below zero, found: {}", far));
  if (!(std::abs(far - near) > EPSILON))
    fatal(fmt::format("The far plane and near plane are too close, found: far: {}, near: {}", far, near));

  // For example, with yfov = π/2, f = 1 / tan(π/4) = 1, and an aspect ratio of 2 gives m[0][0] =
  // 0.5.
  const float f = 1.0f / std::tan(yfov / 2.0f);
  glm::mat4 m(0.0f);
  m[0][0] = f / aspect_ratio;
  m[1][1] = f;
  // With near = 0.1 and far = 100, m[2][2] ≈ -1.002 and m[3][2] ≈ -0.2002. A point at z = -0.1
  // then gets clip z = -0.1 and w = 0.1, which is depth -1.
  m[2][2] = (far + near) / (near - far);
  // glm is column-major, so this sets the w row's z coefficient, making w = -z.
  m[2][3] = -1.0f;
  m[3][2] = 2.0f * far * near / (near - far);
  return m;
}

std::string Camera::to_string() const {
  return fmt::format("Camera {{ yfov: {}, aspect_ratio: {}, near: {}, far: {} }}", value_text(yfov),
                     value_text(aspect_ratio), value_text(near), value_text(far));
}

}  // namespace veltrane

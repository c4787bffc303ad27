#pragma once

// One glTF scene: its root objects, the objects that carry cameras and lights,
// and what the passes read from it each frame, worked out once per fixed step.

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "core/duration.hpp"
#include "core/shared.hpp"
#include "scene/light.hpp"
#include "scene/scene_object.hpp"

namespace tinygltf {
class Model;
struct Scene;
}  // namespace tinygltf

namespace veltrane {

struct DeferredPbrGeometryShader;
struct DrawContext;
class SceneManager;

class Scene {
 public:
  // Registration order: depth-first post-order.
  std::vector<Shared<SceneObject>> directional_light_objects;
  std::vector<Shared<SceneObject>> point_light_objects;
  std::vector<Shared<SceneObject>> spot_light_objects;
  std::vector<Shared<SceneObject>> camera_objects;
  std::size_t active_camera = 0;  // into camera_objects
  std::vector<Shared<SceneObject>> objects;  // the roots

  glm::mat4 view_matrix{1.0f};
  glm::mat4 project_matrix{1.0f};
  glm::vec3 eye_position{0.0f};
  glm::mat4 view_project_matrix{1.0f};
  // World-space records; a zero intensity is a light the shader skips.
  std::array<DirectionalLight, LIGHTS_PER_KIND> directional_lights{};
  std::array<PointLight, LIGHTS_PER_KIND> point_lights{};
  std::array<SpotLight, LIGHTS_PER_KIND> spot_lights{};

  static Scene from_gltf(const tinygltf::Model& model, const tinygltf::Scene& scene, const SceneManager& manager);

  // Advances every object, then derives the active camera's matrices and the
  // world-space lights (the first LIGHTS_PER_KIND of each kind). A scene without any
  // camera keeps the matrices it has.
  void update(Duration dt);

  // Sets the camera matrices and draws every root object's tree.
  void draw(DeferredPbrGeometryShader& shader, const DrawContext& context) const;

  // The light and camera objects by name only: they appear in full in the
  // trees under objects.
  std::string to_string() const;
};

}  // namespace veltrane

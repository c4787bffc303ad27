/*
 * Builds a scene from the root nodes of one glTF scene, advances it once per fixed step and draws
 * it. from_gltf hands each root node to SceneObject::from_gltf_node with a single shared visit
 * list, and that walk fills the scene's camera and light lists as it builds. update first advances
 * the object trees, then turns the active camera's world transform into view and projection
 * matrices and rebuilds the world-space light arrays. draw only reads the matrices that update
 * left behind, so a frame shows current values only when update has run before it.
 */
#include "scene/scene.hpp"

#include <tiny_gltf.h>

#include <fmt/format.h>

#include <glm/matrix.hpp>

#include "core/fatal.hpp"
#include "core/log.hpp"
#include "core/value_text.hpp"
#include "render/deferred/geometry_shader.hpp"
#include "render/pipeline_pass.hpp"

namespace veltrane {
namespace {

spdlog::logger& logger() {
  static const auto instance = logging::get("veltrane::scene::scene");
  return *instance;
}

// Column 3 of a column-major matrix holds the translation, so a translation by (1, 2, 3) gives
// back (1, 2, 3).
glm::vec3 translation_of(const glm::mat4& m) { return glm::vec3(m[3]); }
// With w = 0 the translation drops out and only rotation and scale apply; the result is not
// normalised, so a uniform scale of 2 doubles the direction's length.
glm::vec3 direction_in(const glm::mat4& m, const glm::vec3& direction) { return glm::vec3(m * glm::vec4(direction, 0.0f)); }

// Rebuilds the first entries of a world-space light array from the first
// objects of its list; entries beyond the list keep what they hold.
template <class Light, class ToWorld>
void place_lights(const std::vector<Shared<SceneObject>>& objects, std::shared_ptr<const Light> SceneObject::*light,
                  std::array<Light, LIGHTS_PER_KIND>& world, const char* missing, ToWorld to_world) {
  // The loop stops at the shorter of the two sizes, so with three light objects only entries 0 to
  // 2 are rebuilt.
  for (std::size_t i = 0; i < world.size() && i < objects.size(); ++i) {
    const auto object = objects[i].read();
    const glm::mat4 m = object->global_transform();
    // The member pointer selects which of the object's three light fields this kind reads.
    const auto& local = (*object).*light;
    // A light object registered without its light is a fatal stop rather than a null dereference.
    if (!local) reject(logger(), missing);
    world[i] = to_world(m, *local);
  }
}

}  // namespace

Scene Scene::from_gltf(const tinygltf::Model& model, const tinygltf::Scene& scene, const SceneManager& manager) {
  VLOG_DEBUG(&logger(), "Creating scene from gltf scene...");
  Scene result;
  // One visit list serves all roots, so a node that is listed as two roots, or that sits under two
  // roots, is refused.
  SceneObject::NodeVisits visits;
  for (const int node : scene.nodes)
    result.objects.push_back(SceneObject::from_gltf_node(model, node, manager, result, visits));
  return result;
}

void Scene::update(Duration dt) {
  // Objects advance first, so the transforms read below already carry this step's animated values.
  for (const auto& object : objects) object.write()->update(dt);

  // Without a camera there is no view to derive: the matrices stay as they are.
  if (active_camera < camera_objects.size()) {
    const auto camera_object = camera_objects[active_camera].read();
    if (!camera_object->camera) reject(logger(), "Active camera scene object has no camera!");
    const glm::mat4 world = camera_object->global_transform();
    // A singular camera transform, for example one with a zero scale on any axis, cannot be
    // inverted.
    if (glm::determinant(world) == 0.0f) reject(logger(), "Could not invert view matrix!");
    // The view matrix is the inverse of the camera's world placement.
    view_matrix = glm::inverse(world);
    project_matrix = camera_object->camera->perspective();
    eye_position = translation_of(world);
    // P x V applies the view first to a point, then the projection.
    view_project_matrix = project_matrix * view_matrix;
  }

  place_lights(directional_light_objects, &SceneObject::directional_light, directional_lights,
               "Directional light scene object has no directional light! What?",
               [](const glm::mat4& m, const DirectionalLight& light) {
                 // Only the direction is carried into world space; the intensity is copied
                 // unchanged.
                 return DirectionalLight{direction_in(m, light.direction), light.intensity};
               });
  place_lights(point_light_objects, &SceneObject::point_light, point_lights,
               "Point light scene object has no point light! What?",
               [](const glm::mat4& m, const PointLight& light) {
                 // The world position comes from the transform alone, since the local point light
                 // sits at the origin.
                 return PointLight{translation_of(m), light.intensity};
               });
  place_lights(spot_light_objects, &SceneObject::spot_light, spot_lights,
               "Spot light scene object has no spot light! What?", [](const glm::mat4& m, const SpotLight& light) {
                 // The cone angles are copied as they are; the transform changes only the position
                 // and the direction.
                 return SpotLight{translation_of(m), direction_in(m, light.direction), light.intensity,
                                  light.outer_angle, light.inner_angle};
               });
}

void Scene::draw(DeferredPbrGeometryShader& shader, const DrawContext& context) const {
  // The program is put in use before its uniforms are set, so the matrices reach this shader.
  shader.program.use();
  shader.uniforms.view_matrix.set(view_matrix);
  shader.uniforms.project_matrix.set(project_matrix);
  // Each root draws its own tree recursively, and each object checks its own render-pass tag.
  for (const auto& object : objects) object.read()->draw(shader, context);
}

namespace {

// Only names are printed here, so no subtree is printed a second time.
std::string names_text(const std::vector<Shared<SceneObject>>& objects) {
  std::vector<std::string> names;
  names.reserve(objects.size());
  for (const auto& object : objects) names.push_back(object.read()->name);
  return list_text(names);
}

}  // namespace

std::string Scene::to_string() const {
  return fmt::format(
      "Scene {{ directional_light_objects: {}, point_light_objects: {}, spot_light_objects: {}, "
      "camera_objects: {}, active_camera: {}, objects: {}, view_matrix: {}, project_matrix: {}, "
      "eye_position: {}, view_project_matrix: {}, directional_lights: {}, point_lights: {}, spot_lights: {} }}",
      names_text(directional_light_objects), names_text(point_light_objects), names_text(spot_light_objects),
      names_text(camera_objects), active_camera, list_text(objects), value_text(view_matrix),
      value_text(project_matrix), value_text(eye_position), value_text(view_project_matrix),
      list_text(directional_lights), list_text(point_lights), list_text(spot_lights));
}

}  // namespace veltrane

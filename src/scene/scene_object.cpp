/*
 * Builds scene-graph nodes from glTF nodes and runs them each step. from_gltf_node checks the node
 * index, the visit flags and the depth, then reads the transform, either by decomposing a matrix
 * or by reading TRS parts. It attaches the mesh and camera from the manager, the punctual light,
 * the recursively built children, the render pass from extras and the animators. It then shares
 * the object, points the children's parent links at it and registers it in the scene's camera and
 * light lists after its children. update pushes animator values into the fields down the tree,
 * global_transform multiplies up the parent chain on every call, and draw and the find methods
 * walk the children depth-first.
 */
#include "scene/scene_object.hpp"

#include <tiny_gltf.h>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/mat3x3.hpp>

#include "core/fatal.hpp"
#include "core/log.hpp"
#include "core/value_text.hpp"
#include "gltf/gltf_access.hpp"
#include "mesh/primitive.hpp"
#include "render/deferred/geometry_shader.hpp"
#include "render/pipeline_pass.hpp"
#include "scene/scene.hpp"
#include "scene/scene_manager.hpp"

namespace veltrane {
namespace {

spdlog::logger& logger() {
  static const auto instance = logging::get("veltrane::scene::scene_object");
  return *instance;
}

// Local lights shine along -z; update carries this direction into world space.
constexpr glm::vec3 LOCAL_LIGHT_DIRECTION{0.0f, 0.0f, -1.0f};

struct Transform {
  glm::vec3 position{0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 scale{1.0f};
};

// Translation, rotation and scale of a column-major node matrix.
Transform decompose(const std::vector<double>& m) {
  glm::mat4 matrix;
  // Column-major order: i / 4 picks the column and i % 4 the row, so elements 12 to 14 land in
  // column 3, the translation.
  for (int i = 0; i < 16; ++i) matrix[i / 4][i % 4] = static_cast<float>(m[static_cast<std::size_t>(i)]);
  Transform t;
  t.position = glm::vec3(matrix[3]);
  glm::mat3 basis(matrix);
  // Each scale is a basis column's length; columns (2,0,0), (0,3,0) and (0,0,4) give a scale of
  // (2, 3, 4).
  t.scale = {glm::length(basis[0]), glm::length(basis[1]), glm::length(basis[2])};
  // A negative determinant marks a mirror. Its sign is put on x alone, so dividing column 0 by the
  // negative x flips it back and leaves a proper rotation.
  if (glm::determinant(basis) < 0.0f) t.scale.x = -t.scale.x;
  // With a zero scale the rotation stays identity, because dividing by zero would fill the basis
  // with infinities.
  if (t.scale.x != 0.0f && t.scale.y != 0.0f && t.scale.z != 0.0f) {
    basis[0] /= t.scale.x;
    basis[1] /= t.scale.y;
    basis[2] /= t.scale.z;
    // Normalising absorbs rounding and any shear left in the basis, so the quaternion has unit
    // length.
    t.rotation = glm::normalize(glm::quat_cast(basis));
  }
  return t;
}

template <int N>
void read_components(const std::vector<double>& values, int node, const char* what, float* out) {
  // An absent component list leaves the caller's default in place.
  if (values.empty()) return;
  // A wrong count, such as a translation with two components, is a fatal stop.
  if (values.size() != N)
    reject(logger(), fmt::format("Node {} has a {} of {} components", node, what, values.size()));
  for (int i = 0; i < N; ++i) out[i] = static_cast<float>(values[static_cast<std::size_t>(i)]);
}

Transform node_transform(const tinygltf::Node& node, int index) {
  // A matrix takes precedence: when it is present, the translation, rotation and scale fields are
  // not read.
  if (!node.matrix.empty()) {
    if (node.matrix.size() != 16)
      reject(logger(), fmt::format("Node {} has a matrix of {} components", index, node.matrix.size()));
    return decompose(node.matrix);
  }
  Transform t;
  read_components<3>(node.translation, index, "translation", &t.position.x);
  float xyzw[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  read_components<4>(node.rotation, index, "rotation", xyzw);
  // glTF stores rotations as x, y, z, w, while glm::quat takes w first.
  t.rotation = glm::quat(xyzw[3], xyzw[0], xyzw[1], xyzw[2]);
  read_components<3>(node.scale, index, "scale", &t.scale.x);
  return t;
}

// The KHR_lights_punctual light the node refers to, if any.
const tinygltf::Light* node_light(const tinygltf::Model& model, const tinygltf::Node& node, int index) {
  const auto extension = node.extensions.find("KHR_lights_punctual");
  // A missing extension, or one that is not an object, means the node simply has no light.
  if (extension == node.extensions.end() || !extension->second.IsObject()) return nullptr;
  const auto& light = extension->second.Get("light");
  // A light member that is not a number is ignored rather than refused.
  if (!light.IsNumber()) return nullptr;
  const double light_index = light.GetNumberAsDouble();
  // The negated range test also refuses NaN, and the floor test refuses fractions such as 1.5.
  if (!(light_index >= 0.0 && light_index < static_cast<double>(model.lights.size())) ||
      light_index != std::floor(light_index))
    reject(logger(), fmt::format("Light {} of node {} does not exist", light_index, index));
  return &model.lights[static_cast<std::size_t>(light_index)];
}

void set_light(SceneObject& object, const tinygltf::Light& light, int index) {
  // The colour is white when the light gives none.
  glm::vec3 color(1.0f);
  read_components<3>(light.color, index, "light colour", &color.x);
  // The colour is scaled by the intensity: colour (1, 0.5, 0) with intensity 10 gives (10, 5, 0).
  const glm::vec3 intensity = color * static_cast<float>(light.intensity);
  if (light.type == "directional") {
    object.directional_light = std::make_shared<const DirectionalLight>(LOCAL_LIGHT_DIRECTION, intensity);
  } else if (light.type == "point") {
    // A point light sits at the object's origin; the transform places it later.
    object.point_light = std::make_shared<const PointLight>(glm::vec3(0.0f), intensity);
  } else if (light.type == "spot") {
    // The cone angles are narrowed from double to float and kept as given.
    object.spot_light = std::make_shared<const SpotLight>(glm::vec3(0.0f), LOCAL_LIGHT_DIRECTION, intensity,
                                                          static_cast<float>(light.spot.outerConeAngle),
                                                          static_cast<float>(light.spot.innerConeAngle));
  } else {
    // An unknown type leaves every light field null, so the object is never registered as a light.
    VLOG_INFO(&logger(), "Light type {} not supported. Skipping...", light.type);
  }
}

// The first animator of the list that drives this node.
template <class Animator>
std::optional<Shared<Animator>> animator_of(const std::vector<Shared<Animator>>& animators, int node) {
  // This is a linear search in which the first match wins, so later animators for the same node
  // are never attached.
  for (const auto& animator : animators)
    if (animator.read()->scene_object_index == static_cast<std::size_t>(node)) return animator;
  return std::nullopt;
}

template <class T>
std::shared_ptr<const T> shared_entry(const std::vector<std::shared_ptr<const T>>& list, int index, int node,
                                      const char* what) {
  // A negative index means the node refers to nothing.
  if (index < 0) return nullptr;
  if (!gltf::in_range(list, index))
    reject(logger(), fmt::format("{} {} of node {} does not exist", what, index, node));
  return list[static_cast<std::size_t>(index)];
}

}  // namespace

glm::mat4 local_transform(const glm::vec3& position, const glm::quat& rotation, const glm::vec3& scale) {
  const float x = rotation.x, y = rotation.y, z = rotation.z, w = rotation.w;
  // The quaternion is turned into a rotation matrix column by column, as GLM stores matrices; the
  // identity (0,0,0,1) gives the identity matrix.
  const glm::mat4 r(glm::vec4(1 - 2 * (y * y + z * z), 2 * (x * y + z * w), 2 * (x * z - y * w), 0),
                    glm::vec4(2 * (x * y - z * w), 1 - 2 * (x * x + z * z), 2 * (y * z + x * w), 0),
                    glm::vec4(2 * (x * z + y * w), 2 * (y * z - x * w), 1 - 2 * (x * x + y * y), 0),
                    glm::vec4(0, 0, 0, 1));
  // T x R x S scales first, then rotates, then translates a point.
  return glm::translate(glm::mat4(1.0f), position) * r * glm::scale(glm::mat4(1.0f), scale);
}

RenderPass render_pass_from_extras(std::optional<std::string_view> extras_json) {
  if (!extras_json) return RenderPass::All;
  // With exceptions off, a parse failure returns a discarded value instead of throwing, and the
  // object test below catches it.
  const auto extras = nlohmann::json::parse(*extras_json, nullptr, /*allow_exceptions=*/false);
  if (!extras.is_object()) return RenderPass::All;  // also what a failed parse gives
  const auto tag = extras.find("RenderPass");
  if (tag == extras.end() || !tag->is_string()) return RenderPass::All;
  return render_pass_from_name(tag->get_ref<const std::string&>());
}

Shared<SceneObject> SceneObject::create(SceneObject fields) {
  auto object = Shared<SceneObject>::make(std::move(fields));
  // The self link can only be set once the shared handle exists.
  object.write()->self = object.downgrade();
  return object;
}

Shared<SceneObject> SceneObject::from_gltf_node(const tinygltf::Model& model, int index, const SceneManager& manager,
                                                Scene& scene, NodeVisits& visits, std::size_t depth) {
  // The index is checked before it is used to index the node list.
  if (!gltf::in_range(model.nodes, index)) reject(logger(), fmt::format("Node {} does not exist", index));
  // Resizing to the same size keeps the flags already set.
  visits.resize(model.nodes.size());
  if (visits[static_cast<std::size_t>(index)])
    reject(logger(), fmt::format("Node {} appears twice in the node hierarchy", index));
  if (depth >= MAX_DEPTH)
    reject(logger(), fmt::format("Node {} lies deeper than {} levels in the node hierarchy", index, MAX_DEPTH));
  // The node is marked before its children are built, so a cycle that leads back to it is caught.
  visits[static_cast<std::size_t>(index)] = true;
  const auto& node = model.nodes[static_cast<std::size_t>(index)];

  SceneObject fields;
  const Transform transform = node_transform(node, index);
  fields.position = transform.position;
  fields.rotation = transform.rotation;
  fields.scale = transform.scale;
  // Every nameless node gets "Unnamed", so several objects can share that name.
  fields.name = node.name.empty() ? "Unnamed" : node.name;
  fields.mesh = shared_entry(manager.meshes, node.mesh, index, "Mesh");
  fields.camera = shared_entry(manager.cameras, node.camera, index, "Camera");
  if (const auto* light = node_light(model, node, index)) set_light(fields, *light, index);
  // Children are built before this object, each one level deeper.
  for (const int child : node.children)
    fields.children.push_back(from_gltf_node(model, child, manager, scene, visits, depth + 1));
  fields.render_pass = render_pass_from_extras(
      node.extras_json_string.empty() ? std::nullopt : std::optional<std::string_view>(node.extras_json_string));
  fields.position_animator = animator_of(manager.position_animators, index);
  fields.rotation_animator = animator_of(manager.rotation_animators, index);
  fields.scale_animator = animator_of(manager.scale_animators, index);

  auto object = create(std::move(fields));
  {
    const auto made = object.read();
    // Children get their parent link only after the parent is shared, because a weak link needs
    // the handle.
    for (const auto& child : made->children) child.write()->parent = object.downgrade();
    // Registration happens after the children have registered, which gives the post-order that the
    // scene lists keep.
    if (made->camera) scene.camera_objects.push_back(object);
    if (made->directional_light) scene.directional_light_objects.push_back(object);
    if (made->point_light) scene.point_light_objects.push_back(object);
    if (made->spot_light) scene.spot_light_objects.push_back(object);
  }
  return object;
}

void SceneObject::update(Duration dt) {
  const float seconds = dt.as_secs_f32();
  // The lambda is generic, so a single body serves all three animator types.
  const auto drive = [seconds](const auto& animator, auto& field) {
    if (!animator) return;
    const auto access = animator->write();
    access->advance(seconds);
    // The animator's value replaces the glTF value on every step; a field without an animator
    // keeps its loaded value.
    field = access->current_value();
  };
  drive(position_animator, position);
  drive(rotation_animator, rotation);
  drive(scale_animator, scale);
  // Children advance after their parent's fields are set.
  for (const auto& child : children) child.write()->update(dt);
}

glm::mat4 SceneObject::global_transform() const {
  const glm::mat4 local = local_transform(position, rotation, scale);
  // A root's global transform is its local one.
  if (!parent) return local;
  const auto alive = parent->lock();
  if (!alive) reject(logger(), fmt::format("Parent of {} is dead. Cannot get global transform.", name));
  // Every call recomputes the whole chain, so its cost grows with depth, and depth is bounded by
  // MAX_DEPTH.
  return alive->read()->global_transform() * local;
}

void SceneObject::draw(DeferredPbrGeometryShader& shader, const DrawContext& context) const {
  // An object without a mesh draws nothing itself, but its children are still visited.
  if (render_pass_draws(render_pass, context.kind) && mesh) {
    shader.uniforms.model_matrix.set(global_transform());
    mesh->draw(shader);
  }
  // Children are drawn whatever the parent's tag, each by its own tag.
  for (const auto& child : children) child.read()->draw(shader, context);
}

std::optional<Shared<SceneObject>> SceneObject::find_by_name(std::string_view wanted) const {
  // A match on this object returns it before any child is searched.
  if (name == wanted) return self.lock();
  for (const auto& child : children)
    if (auto found = child.read()->find_by_name(wanted)) return found;
  return std::nullopt;
}

void SceneObject::find_all_by_name(std::string_view wanted, std::vector<Shared<SceneObject>>& found) const {
  // A match whose self link can no longer be locked is skipped.
  if (name == wanted)
    if (auto me = self.lock()) found.push_back(std::move(*me));
  for (const auto& child : children) child.read()->find_all_by_name(wanted, found);
}

std::string SceneObject::to_string() const {
  return fmt::format(
      "SceneObject {{ name: {}, position: {}, position_animator: {}, rotation: {}, rotation_animator: {}, "
      "scale: {}, scale_animator: {}, parent: {}, render_pass: {}, mesh: {}, camera: {}, directional_light: {}, "
      "point_light: {}, spot_light: {}, children: {}, self: {} }}",
      value_text(name), value_text(position), optional_text(position_animator), value_text(rotation),
      optional_text(rotation_animator), value_text(scale), optional_text(scale_animator), optional_text(parent),
      veltrane::to_string(render_pass), optional_text(mesh), optional_text(camera), optional_text(directional_light),
      optional_text(point_light), optional_text(spot_light), list_text(children), self.to_string());
}

}  // namespace veltrane

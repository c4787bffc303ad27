#pragma once

// A node of the scene graph: a named object with a local transform that
// animators may drive, an optional mesh, camera and punctual light, a render
// pass tag, its children and a weak link to its parent.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "core/duration.hpp"
#include "core/shared.hpp"
#include "render/render_pass.hpp"
#include "scene/animator.hpp"
#include "scene/camera.hpp"
#include "scene/light.hpp"

namespace tinygltf {
class Model;
}

namespace veltrane {

struct Mesh;
struct DeferredPbrGeometryShader;
struct DrawContext;
class Scene;
class SceneManager;

struct SceneObject {
  std::string name;
  glm::vec3 position{0.0f};
  std::optional<Shared<PositionAnimator>> position_animator;
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};  // stored x, y, z, w
  std::optional<Shared<RotationAnimator>> rotation_animator;
  glm::vec3 scale{1.0f};
  std::optional<Shared<ScaleAnimator>> scale_animator;
  // Absent for roots; dead once the parent has been released.
  std::optional<Shared<SceneObject>::Weak> parent;
  RenderPass render_pass = RenderPass::All;
  std::shared_ptr<const Mesh> mesh;
  std::shared_ptr<const Camera> camera;
  // Lights in the object's own space: at the origin, shining along -z.
  std::shared_ptr<const DirectionalLight> directional_light;
  std::shared_ptr<const PointLight> point_light;
  std::shared_ptr<const SpotLight> spot_light;
  std::vector<Shared<SceneObject>> children;
  Shared<SceneObject>::Weak self;

  // Shares the object and sets its self link.
  static Shared<SceneObject> create(SceneObject fields);

  // Which nodes the scene being built holds already: the node hierarchy must
  // be a set of trees, so a node reached twice (a cycle, a second parent, a
  // second root entry) is a fatal stop rather than an endless or exploding
  // build.
  using NodeVisits = std::vector<bool>;
  // Deeper hierarchies are refused, so that no walk of the tree can exhaust
  // the stack.
  static constexpr std::size_t MAX_DEPTH = 256;

  // Builds the node's whole subtree against the manager's meshes, cameras
  // and animators, registering camera and light objects in the scene in
  // post-order (children before their parent).
  static Shared<SceneObject> from_gltf_node(const tinygltf::Model& model, int node, const SceneManager& manager,
                                            Scene& scene, NodeVisits& visits, std::size_t depth = 0);

  // Advances the animators by dt and takes their values, then the children's.
  void update(Duration dt);

  // parent's global transform x T x R x S, recomputed up the chain. A dead
  // parent is a fatal stop.
  glm::mat4 global_transform() const;

  // Sets the model matrix and draws the mesh when the tag admits the drawing
  // pass, then draws the children by their own tags.
  void draw(DeferredPbrGeometryShader& shader, const DrawContext& context) const;

  // Depth-first pre-order search by exact name.
  std::optional<Shared<SceneObject>> find_by_name(std::string_view wanted) const;
  void find_all_by_name(std::string_view wanted, std::vector<Shared<SceneObject>>& found) const;

  // The whole subtree below the object; the parent and self links say only
  // whether they are alive.
  std::string to_string() const;
};

// The tag a node's extras give: All without extras, for text that is no JSON
// object, or without a string member "RenderPass"; else that member's kind.
RenderPass render_pass_from_extras(std::optional<std::string_view> extras_json);

// T x R x S of a local transform; the quaternion is used as stored.
glm::mat4 local_transform(const glm::vec3& position, const glm::quat& rotation, const glm::vec3& scale);

}  // namespace veltrane

#pragma once

// Owner of everything imported from the demo's glTF file. Each list keeps
// glTF file order, so a glTF index is also an index into the list.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "buffer/texture.hpp"
#include "core/shared.hpp"
#include "mesh/primitive.hpp"
#include "scene/animator.hpp"
#include "scene/camera.hpp"
#include "scene/scene.hpp"
#include "shader/pbr/material.hpp"

namespace veltrane {

class SceneManager {
 public:
  std::vector<std::shared_ptr<Texture>> textures;
  // The file's materials, then the default material, always last.
  std::vector<std::shared_ptr<const PbrMaterial>> materials;
  std::vector<std::shared_ptr<const Mesh>> meshes;
  std::vector<Scene> scenes;
  std::vector<std::shared_ptr<const Camera>> cameras;
  std::size_t current_scene = 0;  // the scene that is drawn and searched
  std::vector<Shared<PositionAnimator>> position_animators;
  std::vector<Shared<RotationAnimator>> rotation_animators;
  std::vector<Shared<ScaleAnimator>> scale_animators;

  SceneManager() = default;
  SceneManager(const SceneManager&) = delete;
  SceneManager& operator=(const SceneManager&) = delete;
  // Releases the lists in field order.
  ~SceneManager();

  // Imports the file (".gltf" as text, anything else as ".glb") and fills the
  // lists in the order textures, materials, meshes, cameras, animators,
  // scenes. A file that cannot be imported is logged and changes nothing;
  // content that cannot be represented is a fatal stop. So is a file whose
  // textures, with the `units_taken_after` texture units the caller takes
  // once the load is done, need more units than the context has; it is
  // refused before any texture is made.
  void load(const std::string& path, std::uint32_t units_taken_after = 0);

  // The scene at current_scene; null when there is none.
  Scene* current();
  const Scene* current() const;

  std::string to_string() const;
};

}  // namespace veltrane

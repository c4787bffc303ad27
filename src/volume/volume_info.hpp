#pragma once

#include <memory>
#include <string>

#include <glm/vec3.hpp>

#include "buffer/texture.hpp"
#include "core/shared.hpp"

namespace veltrane {

struct SceneObject;

// Box size of the density volume in world units.
inline constexpr glm::vec3 VOLUME_BOX_SIZE{110.0f, 110.0f, 110.0f};

// What the three volume passes share: the density texture, the size of the
// volume's box, and the scene object the volume belongs to (no pass reads it;
// the share keeps it alive as long as the volume). Copies share the texture
// and the object.
struct VolumeInfo {
  std::shared_ptr<Texture> texture;
  glm::vec3 size;
  Shared<SceneObject> model;

  std::string to_string() const;
};

}  // namespace veltrane

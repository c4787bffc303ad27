#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include <glm/vec3.hpp>

#include "buffer/texture.hpp"
#include "core/shared.hpp"
#include "volume/density.hpp"
#include "volume/nonzero_box.hpp"
#include "volume/volume_box.hpp"

namespace veltrane {

struct SceneObject;

// What the three volume passes share: the density texture with the box of
// texture coordinates outside which its samples are 0 (the ray cast takes no
// samples there), the size of the volume's box, and the scene object the
// volume belongs to (no pass reads it; the share keeps it alive as long as the
// volume). Copies share the texture and the object.
struct VolumeInfo {
  std::shared_ptr<Texture> texture;
  NonzeroBox nonzero;
  glm::vec3 size;
  Shared<SceneObject> model;

  // The volume of a density texture filled with `values` (a cube of
  // `dimension` texels a side, x fastest), its non-zero box computed from
  // those values. The box holds only for samples of level 0 through linear
  // filters with a zero border outside the cube: a texture that is not such a
  // 3D texture of that size, or that has mipmaps, is a fatal stop naming what
  // differs.
  static VolumeInfo of_density(std::shared_ptr<Texture> texture, std::span<const float> values,
                               std::uint32_t dimension, glm::vec3 size, Shared<SceneObject> model);
  static VolumeInfo of_density(std::shared_ptr<Texture> texture, const DensityData& data, glm::vec3 size,
                               Shared<SceneObject> model) {
    return of_density(std::move(texture), data.values(), VOLUME_DIMENSION, size, std::move(model));
  }

  std::string to_string() const;
};

}  // namespace veltrane

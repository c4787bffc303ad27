#pragma once

// A glTF metallic-roughness material, as the deferred geometry shader takes it.

#include <memory>
#include <string>
#include <vector>

#include <glm/vec4.hpp>

#include "buffer/texture.hpp"
#include "core/release.hpp"

namespace tinygltf {
struct Material;
}

namespace veltrane {

struct PbrMaterial {
  glm::vec4 albedo{1.0f};
  std::shared_ptr<Texture> albedo_texture;  // empty: none
  float ao = 0.1f;
  float roughness = 0.5f;
  float metalness = 0.5f;
  // Green scales roughness, blue scales metalness.
  std::shared_ptr<Texture> metalness_roughness_texture;  // empty: none

  // From the metallic-roughness block (glTF defaults where it is left out);
  // the textures are the manager's, by glTF texture index. ao is always 0.1.
  static PbrMaterial from_gltf(const tinygltf::Material& material,
                               const std::vector<std::shared_ptr<Texture>>& textures);

  // What primitives without a material of their own are drawn with.
  static PbrMaterial default_material() { return PbrMaterial{}; }

  // Lets go of the albedo texture, then of the metalness-roughness texture.
  // The material stays an aggregate but has no implicit moves: it is copied,
  // which only takes more shares of the textures.
  ~PbrMaterial() { release_in_order(albedo_texture, metalness_roughness_texture); }

  std::string to_string() const;
};

}  // namespace veltrane

/*
 * Builds a PbrMaterial from a tinygltf material and formats one as text. The colour, roughness and
 * metalness factors are copied as floats, and texture indices are resolved against the caller's
 * texture list.
 */
#include "shader/pbr/material.hpp"

#include <tiny_gltf.h>

#include <fmt/format.h>

#include "core/fatal.hpp"
#include "core/log.hpp"
#include "core/value_text.hpp"
#include "gltf/gltf_access.hpp"

namespace veltrane {
namespace {

std::shared_ptr<Texture> texture_at(const std::vector<std::shared_ptr<Texture>>& textures, int index) {
  // tinygltf marks an absent texture with a negative index, and that leaves the slot empty.
  if (index < 0) return nullptr;
  if (!gltf::in_range(textures, index)) {
    static const auto logger = logging::get("veltrane::shader::pbr::material");
    reject(*logger, fmt::format("Material texture {} does not exist", index));
  }
  return textures[static_cast<std::size_t>(index)];
}

}  // namespace

PbrMaterial PbrMaterial::from_gltf(const tinygltf::Material& material,
                                   const std::vector<std::shared_ptr<Texture>>& textures) {
  const auto& block = material.pbrMetallicRoughness;
  glm::vec4 albedo(1.0f);
  // Albedo starts at opaque white and takes at most four factor components, so a three-item factor
  // such as {0.5, 0.5, 0.5} leaves alpha at 1.
  for (std::size_t i = 0; i < 4 && i < block.baseColorFactor.size(); ++i)
    albedo[static_cast<int>(i)] = static_cast<float>(block.baseColorFactor[i]);
  // Designated initialisers must follow declaration order. ao is fixed at 0.1 whatever the glTF
  // material holds.
  return PbrMaterial{
      .albedo = albedo,
      .albedo_texture = texture_at(textures, block.baseColorTexture.index),
      .ao = 0.1f,
      .roughness = static_cast<float>(block.roughnessFactor),
      .metalness = static_cast<float>(block.metallicFactor),
      .metalness_roughness_texture = texture_at(textures, block.metallicRoughnessTexture.index),
  };
}

std::string PbrMaterial::to_string() const {
  return fmt::format(
      "PbrMaterial {{ albedo: {}, albedo_texture: {}, ao: {}, roughness: {}, metalness: {}, "
      "metalness_roughness_texture: {} }}",
      value_text(albedo), optional_text(albedo_texture), value_text(ao), value_text(roughness),
      value_text(metalness), optional_text(metalness_roughness_texture));
}

}  // namespace veltrane

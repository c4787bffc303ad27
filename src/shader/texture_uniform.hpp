#pragma once

#include <memory>
#include <optional>
#include <string>

#include "buffer/texture.hpp"
#include "shader/primitive_uniform.hpp"
#include "shader/raw_uniform.hpp"
#include "shader/uniform.hpp"

namespace veltrane {

// A sampler uniform with the texture it points at and, when the program reads
// it, the bool companion "<name>Present" that tells the shader whether a
// texture is given. Textures stay bound on their own units, so the sampler's
// value (the unit) is all a draw needs.
struct TextureUniformImpl {
  RawUniform raw;
  std::optional<PresentUniform> present;
  std::shared_ptr<Texture> texture;  // empty until the first set

  // Keeps a share of the texture (empty: none) and uploads its unit (0 without
  // one) and the companion flag. The new share is taken before the old one is
  // released, so setting the same texture again never deletes it.
  void set(std::shared_ptr<Texture> new_texture);

  std::string to_string() const;
};

using TextureUniform = Uniform<TextureUniformImpl>;

}  // namespace veltrane

#include "shader/texture_uniform.hpp"

#include "core/value_text.hpp"
#include "fmt/format.h"
#include "gl/gl.hpp"
#include "shader/program.hpp"

namespace veltrane {

void TextureUniformImpl::set(std::shared_ptr<Texture> new_texture) {
  // The argument is the new share; assigning it releases the old one.
  texture = std::move(new_texture);
  if (present) present->data.store(texture ? 1 : 0);
  glUniform1i(raw.location, texture ? static_cast<GLint>(texture->unit()) : 0);
  if (present) present->data.upload();
}

std::string TextureUniformImpl::to_string() const {
  return fmt::format("TextureUniformImpl {{ raw: {}, present: {}, texture: {} }}", raw.to_string(),
                     optional_text(present), optional_text(texture));
}

Result<Uniform<TextureUniformImpl>> ShaderProgram::texture_uniform(std::string_view name) const {
  const RawUniform raw = VEL_TRY(require_raw_uniform(raw_uniform(name), name));
  // A companion the program does not read is simply not driven.
  auto present = uniform<std::uint8_t>(std::string(name) + "Present");
  return TextureUniform{TextureUniformImpl{
      raw, present ? std::optional<PresentUniform>(std::move(*present)) : std::nullopt, nullptr}};
}

}  // namespace veltrane

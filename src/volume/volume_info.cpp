/*
 * Builds a VolumeInfo for a density texture after checking, by querying its GL state, that the
 * texture samples the way its non-zero box assumes: one level matching the values' cube, linear
 * filters, and a zero-red border on all three wrap axes. The first mismatch ends the program
 * through fatal with a message naming that state. of_density then computes the box from the values
 * passed in, which must be those the texture holds.
 */
#include "volume/volume_info.hpp"

#include <fmt/format.h>

#include "core/fatal.hpp"
#include "core/value_text.hpp"
#include "scene/scene_object.hpp"

namespace veltrane {

namespace {

GLint texture_parameter(const Texture& texture, GLenum name) {
  GLint value = 0;
  glGetTextureParameteriv(texture.handle(), name, &value);
  return value;
}

GLint level_parameter(const Texture& texture, GLint level, GLenum name) {
  GLint value = 0;
  glGetTextureLevelParameteriv(texture.handle(), level, name, &value);
  return value;
}

void expect_parameter(const Texture& texture, GLenum name, const char* name_text, GLint wanted,
                      const char* wanted_text) {
  const GLint value = texture_parameter(texture, name);
  // Both enums print as zero-padded hex, so a value of 0 reads 0x0000.
  if (value != wanted)
    fatal(fmt::format("the density texture's {} is {:#06x}, not {} ({:#06x}): its non-zero box would not "
                      "hold for its samples",
                      name_text, value, wanted_text, wanted));
}

// The box says where linear samples of level 0 can be non-zero when every
// sample outside the cube reads 0: level 0 must be what the values fill and
// be the only level, both filters linear, and every side clamped to a border
// whose red (the channel the ray cast reads) is 0.
void expect_samples_as_the_box_assumes(const Texture& texture, std::uint32_t dimension) {
  if (texture.target() != TextureTarget::Texture3D)
    fatal(fmt::format("the density texture has the target {}, not Texture3D", to_string(texture.target())));
  const GLint width = level_parameter(texture, 0, GL_TEXTURE_WIDTH);
  const GLint height = level_parameter(texture, 0, GL_TEXTURE_HEIGHT);
  const GLint depth = level_parameter(texture, 0, GL_TEXTURE_DEPTH);
  // All three sides must equal dimension, since the box's texel indices are divided by dimension;
  // another size would misplace it.
  if (width != static_cast<GLint>(dimension) || height != width || depth != width)
    fatal(fmt::format("the density texture's level 0 is {}x{}x{} texels, not the {}^3 of its values", width,
                      height, depth, dimension));
  // A non-zero base level would make sampling start at a level other than the one the values fill.
  if (const GLint base = texture_parameter(texture, GL_TEXTURE_BASE_LEVEL); base != 0)
    fatal(fmt::format("the density texture's GL_TEXTURE_BASE_LEVEL is {}, not 0: its non-zero box holds for "
                      "level 0 only",
                      base));
  // A level without an image reports width 0, so any other width means level 1 exists.
  if (const GLint mip_width = level_parameter(texture, 1, GL_TEXTURE_WIDTH); mip_width != 0)
    fatal(fmt::format("the density texture has mipmaps (level 1 is {} texels wide): its non-zero box holds "
                      "for level 0 only",
                      mip_width));
  // Linear filtering on both sides means a sample reads only texels within one texel of its point,
  // the reach the box is widened by.
  expect_parameter(texture, GL_TEXTURE_MIN_FILTER, "GL_TEXTURE_MIN_FILTER", GL_LINEAR, "GL_LINEAR");
  expect_parameter(texture, GL_TEXTURE_MAG_FILTER, "GL_TEXTURE_MAG_FILTER", GL_LINEAR, "GL_LINEAR");
  // S, T and R must each clamp to the border, or samples past a face would read edge or repeated
  // texels instead of the border.
  expect_parameter(texture, GL_TEXTURE_WRAP_S, "GL_TEXTURE_WRAP_S", GL_CLAMP_TO_BORDER, "GL_CLAMP_TO_BORDER");
  expect_parameter(texture, GL_TEXTURE_WRAP_T, "GL_TEXTURE_WRAP_T", GL_CLAMP_TO_BORDER, "GL_CLAMP_TO_BORDER");
  expect_parameter(texture, GL_TEXTURE_WRAP_R, "GL_TEXTURE_WRAP_R", GL_CLAMP_TO_BORDER, "GL_CLAMP_TO_BORDER");
  float border[4] = {};
  glGetTextureParameterfv(texture.handle(), GL_TEXTURE_BORDER_COLOR, border);
  // border[0] is red; green, blue and alpha may hold anything.
  if (border[0] != 0.0f)
    fatal(fmt::format("the density texture's border colour has red {}, not 0: samples outside the cube would "
                      "not read 0",
                      border[0]));
}

}  // namespace

VolumeInfo VolumeInfo::of_density(std::shared_ptr<Texture> texture, std::span<const float> values,
                                  std::uint32_t dimension, glm::vec3 size, Shared<SceneObject> model) {
  // Checked first, because the checks below dereference it.
  ensure(texture != nullptr, "a density volume needs its texture");
  expect_samples_as_the_box_assumes(*texture, dimension);
  // The values, not the texture, give the box, so a caller passing other values gets a wrong box.
  const NonzeroBox nonzero = nonzero_box(values, dimension);
  return VolumeInfo{std::move(texture), nonzero, size, std::move(model)};
}

std::string VolumeInfo::to_string() const {
  return fmt::format(
      "VolumeInfo {{ texture: {}, nonzero: NonzeroBox {{ min: {}, max: {} }}, size: {}, model: SceneObject {{ "
      "name: \"{}\" }} }}",
      texture ? texture->to_string() : std::string("None"), value_text(nonzero.min), value_text(nonzero.max),
      value_text(size), model.read()->name);
}

}  // namespace veltrane

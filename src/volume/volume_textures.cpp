/*
 * Creates the density cube as a single-channel float 3D texture, in the sampling state that
 * VolumeInfo::of_density checks, and the four-entry transfer function as a 1D RGBA texture.
 */
#include "volume/volume_textures.hpp"

#include "core/fatal.hpp"

namespace veltrane {

std::shared_ptr<Texture> create_density_texture(std::span<const float> values, std::uint32_t dimension) {
  // A size mismatch stops before any GL object is created.
  ensure(values.size() == std::size_t{dimension} * dimension * dimension, "density values do not fill the cube");
  auto texture = std::make_shared<Texture>(TextureTarget::Texture3D);
  texture->bind();
  // The zero border, clamp-to-border wrap and linear filters are exactly what of_density requires;
  // changing one makes it stop the program.
  texture->set_border_color(0.0f, 0.0f, 0.0f, 0.0f);
  texture->set_wrap(GL_CLAMP_TO_BORDER);
  texture->set_min_filter(GL_LINEAR);
  texture->set_mag_filter(GL_LINEAR);
  const auto side = static_cast<GLsizei>(dimension);
  texture->upload_3d(GL_R32F, side, side, side, GL_RED, GL_FLOAT, values.data());
  return texture;
}

Texture create_transfer_function_texture() {
  Texture texture(TextureTarget::Texture1D);
  texture.bind();
  texture.upload_1d(GL_RGBA32F, static_cast<GLsizei>(VOLUME_TRANSFER_FUNCTION.size()), GL_RGBA,
                    GL_FLOAT, VOLUME_TRANSFER_FUNCTION.data());
  texture.set_min_filter(GL_LINEAR);
  texture.set_mag_filter(GL_LINEAR);
  // A coordinate outside [0, 1] reads the first or last entry.
  texture.set_wrap(GL_CLAMP_TO_EDGE);
  return texture;
}

}  // namespace veltrane

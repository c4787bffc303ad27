#include "volume/volume_textures.hpp"

namespace veltrane {

std::shared_ptr<Texture> create_density_texture(const DensityData& data) {
  auto texture = std::make_shared<Texture>(TextureTarget::Texture3D);
  texture->bind();
  texture->set_border_color(0.0f, 0.0f, 0.0f, 0.0f);
  texture->set_wrap(GL_CLAMP_TO_BORDER);
  texture->set_min_filter(GL_LINEAR);
  texture->set_mag_filter(GL_LINEAR);
  constexpr auto SIZE = static_cast<GLsizei>(VOLUME_DIMENSION);
  texture->upload_3d(GL_R32F, SIZE, SIZE, SIZE, GL_RED, GL_FLOAT, data.values().data());
  return texture;
}

Texture create_transfer_function_texture() {
  Texture texture(TextureTarget::Texture1D);
  texture.bind();
  texture.upload_1d(GL_RGBA32F, static_cast<GLsizei>(VOLUME_TRANSFER_FUNCTION.size()), GL_RGBA,
                    GL_FLOAT, VOLUME_TRANSFER_FUNCTION.data());
  texture.set_min_filter(GL_LINEAR);
  texture.set_mag_filter(GL_LINEAR);
  texture.set_wrap(GL_CLAMP_TO_EDGE);
  return texture;
}

}  // namespace veltrane

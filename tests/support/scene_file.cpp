/*
 * Helpers that save a glTF builder's document as a temporary .glb removed at test end, and that
 * repoint its first image at a PNG buffer view whose declared length exceeds its stored bytes.
 */
#include "support/scene_file.hpp"

#include <vector>

#include "support/temp_file.hpp"

namespace veltrane::testing {

std::string write_temp_glb(const tools::GltfBuilder& builder, const std::string& name) {
  const auto path = test_temp_path(name + ".glb");
  builder.save(path);
  return path.string();
}

int put_first_image_in_view_past_its_buffer(tools::GltfBuilder& builder) {
  const std::vector<unsigned char> png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  const int view = builder.view(png.data(), png.size());
  // The view stores 8 bytes but claims 1 << 20 = 1048576; images.at(0) throws if there is no
  // image.
  builder.model.bufferViews[static_cast<std::size_t>(view)].byteLength = 1 << 20;
  auto& image = builder.model.images.at(0);
  image.image.clear();
  image.bufferView = view;
  image.mimeType = "image/png";
  return view;
}

}  // namespace veltrane::testing

#include "gltf/gltf_import.hpp"

#include <tiny_gltf.h>

#include <fmt/format.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string_view>

namespace veltrane::gltf {
namespace {

// Decodes an image like the reader does, after checking what the reader does
// not: that an image's buffer view lies inside its buffer. The reader has
// parsed buffers and views by then; user data is the model being filled.
bool load_checked_image(tinygltf::Image* image, const int index, std::string* error, std::string* warning,
                        int width, int height, const unsigned char* bytes, int size, void* user_data) {
  const auto& model = *static_cast<const tinygltf::Model*>(user_data);
  if (image->bufferView >= 0) {
    // The reader has checked both indices before it calls.
    const auto& view = model.bufferViews[static_cast<std::size_t>(image->bufferView)];
    const auto& buffer = model.buffers[static_cast<std::size_t>(view.buffer)].data;
    if (view.byteOffset > buffer.size() || view.byteLength > buffer.size() - view.byteOffset) {
      *error += fmt::format("image[{}] buffer view {} does not fit its buffer", index, image->bufferView);
      return false;
    }
  }
  return tinygltf::LoadImageData(image, index, error, warning, width, height, bytes, size, nullptr);
}

// The reader turns free-form JSON (extras, extensions) into its own values
// recursively, so nesting deep enough overflows the stack; real documents nest
// a few levels.
constexpr std::size_t MAX_JSON_DEPTH = 512;

// Whether the document's JSON text (all of a ".gltf" file, the first chunk of
// a ".glb" file) nests arrays and objects deeper than MAX_JSON_DEPTH. A file
// that cannot be read or split is left to the reader to report.
bool nests_too_deep(const std::string& path, bool text) {
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string_view json(bytes);
  if (!text) {
    constexpr std::size_t CHUNK_DATA = 20;  // 12-byte header, then the chunk's length and type
    if (json.size() < CHUNK_DATA) return false;
    std::uint32_t length = 0;
    std::memcpy(&length, json.data() + 12, 4);
    json = json.substr(CHUNK_DATA, length);
  }
  std::size_t depth = 0;
  bool in_string = false;
  for (std::size_t i = 0; i < json.size(); ++i) {
    const char c = json[i];
    if (in_string) {
      if (c == '\\') ++i;
      else if (c == '"') in_string = false;
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      if (++depth > MAX_JSON_DEPTH) return true;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return false;
}

}  // namespace

std::optional<tinygltf::Model> import_file(const std::string& path, std::string& error) {
  const bool text = path.size() >= 5 && path.compare(path.size() - 5, 5, ".gltf") == 0;
  if (nests_too_deep(path, text)) {
    error = fmt::format("the JSON document nests deeper than {} levels", MAX_JSON_DEPTH);
    return std::nullopt;
  }
  tinygltf::Model model;
  tinygltf::TinyGLTF reader;
  reader.SetStoreOriginalJSONForExtrasAndExtensions(true);
  reader.SetImageLoader(load_checked_image, &model);
  std::string warning;
  const bool loaded = text ? reader.LoadASCIIFromFile(&model, &error, &warning, path)
                           : reader.LoadBinaryFromFile(&model, &error, &warning, path);
  if (!loaded) return std::nullopt;
  return model;
}

}  // namespace veltrane::gltf

#include "gltf/gltf_import.hpp"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstring>
#include <string_view>

#include "gltf/folder_files.hpp"
#include "gltf/regular_file.hpp"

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

// The document's JSON text: all of a ".gltf" file, the first chunk of a
// ".glb" file. A file too short to hold a chunk is left to the reader to
// report.
std::string_view document_json(const std::vector<unsigned char>& bytes, bool text) {
  std::string_view json(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (text) return json;
  constexpr std::size_t CHUNK_DATA = 20;  // 12-byte header, then the chunk's length and type
  if (json.size() < CHUNK_DATA) return {};
  std::uint32_t length = 0;
  std::memcpy(&length, json.data() + 12, 4);
  return json.substr(CHUNK_DATA, length);
}

// The reader turns free-form JSON (extras, extensions) into its own values
// recursively, so nesting deep enough overflows the stack; real documents nest
// a few levels.
constexpr std::size_t MAX_JSON_DEPTH = 512;

bool nests_too_deep(std::string_view json) {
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

const nlohmann::json* member(const nlohmann::json* object, const char* key) {
  if (object == nullptr || !object->is_object()) return nullptr;
  const auto found = object->find(key);
  return found == object->end() ? nullptr : &*found;
}

// Which optional projection values each camera holds, from the JSON the
// reader has accepted. The reader ignores a value that is not a number, and
// so does this. Only the cameras are kept of the document, which may hold
// large data URIs.
std::vector<CameraValuesPresent> camera_values_present(std::string_view json, std::size_t cameras) {
  if (cameras == 0) return {};
  const auto only_cameras = [](int depth, nlohmann::json::parse_event_t event, const nlohmann::json& parsed) {
    return depth != 1 || event != nlohmann::json::parse_event_t::key || parsed == "cameras";
  };
  const auto document = nlohmann::json::parse(json, only_cameras, false);
  const auto* list = member(&document, "cameras");
  std::vector<CameraValuesPresent> members;
  for (std::size_t i = 0; i < cameras; ++i) {
    const auto* camera = list != nullptr && list->is_array() && i < list->size() ? &(*list)[i] : nullptr;
    const auto* perspective = member(camera, "perspective");
    // A camera the reader took without such an object keeps its values as read.
    const auto present = [&](const char* key) {
      if (perspective == nullptr || !perspective->is_object()) return true;
      const auto* value = member(perspective, key);
      return value != nullptr && value->is_number();
    };
    members.push_back(CameraValuesPresent{.aspect_ratio = present("aspectRatio"), .zfar = present("zfar")});
  }
  return members;
}

}  // namespace

std::optional<ImportedFile> import_file(const std::string& path, std::string& error) {
  const bool text = path.size() >= 5 && path.compare(path.size() - 5, 5, ".gltf") == 0;
  auto bytes = read_regular_file(path);
  if (!bytes) {
    error = bytes.error().innermost();
    return std::nullopt;
  }
  const std::string_view json = document_json(*bytes, text);
  if (nests_too_deep(json)) {
    error = fmt::format("the JSON document nests deeper than {} levels", MAX_JSON_DEPTH);
    return std::nullopt;
  }

  ImportedFile imported;
  tinygltf::Model& model = imported.model;
  const FolderFiles files(folder_of(path));
  tinygltf::TinyGLTF reader;
  reader.SetFsCallbacks(files.callbacks());
  reader.SetStoreOriginalJSONForExtrasAndExtensions(true);
  reader.SetImageLoader(load_checked_image, &model);
  std::string warning;
  // A file smaller than 2 GiB has a length that fits the reader's.
  const auto size = static_cast<unsigned int>(bytes->size());
  const bool loaded =
      text ? reader.LoadASCIIFromString(&model, &error, &warning, reinterpret_cast<const char*>(bytes->data()),
                                        size, files.folder())
           : reader.LoadBinaryFromMemory(&model, &error, &warning, bytes->data(), size, files.folder());
  if (!loaded) return std::nullopt;
  // The reader only warns about an image file it cannot read, and keeps the
  // image without pixels.
  for (std::size_t i = 0; i < model.images.size(); ++i) {
    if (model.images[i].image.empty()) {
      error = warning.empty() ? fmt::format("image[{}] holds no pixels", i) : warning;
      return std::nullopt;
    }
  }
  imported.camera_values = camera_values_present(json, model.cameras.size());
  return imported;
}

}  // namespace veltrane::gltf

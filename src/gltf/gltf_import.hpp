#pragma once

// Reading a glTF file into the reader's document, with the checks the reader
// leaves out: files that are not regular or lie outside the scene's folder,
// JSON nested deeply enough to overflow its stack, images that could not be
// read and images whose buffer view lies outside their buffer.

#include <optional>
#include <string>
#include <vector>

#include <tiny_gltf.h>

#include "gltf/camera_values.hpp"

namespace veltrane::gltf {

struct ImportedFile {
  tinygltf::Model model;
  // Which projection values each camera holds, which the reader does not
  // keep: one per camera of the model, in its order.
  std::vector<CameraValuesPresent> camera_values;
};

// The document in the file at `path`, read as text when the name ends in
// ".gltf" and as binary glTF otherwise; none when it cannot be read, with the
// reason in `error`.
std::optional<ImportedFile> import_file(const std::string& path, std::string& error);

}  // namespace veltrane::gltf

#pragma once

// Reading a glTF file into the reader's document, with the checks the reader
// leaves out: files that are not regular or lie outside the scene's folder,
// JSON nested deeply enough to overflow its stack, images that could not be
// read and images whose buffer view lies outside their buffer.

#include <optional>
#include <string>

namespace tinygltf {
class Model;
}  // namespace tinygltf

namespace veltrane::gltf {

// The document in the file at `path`, read as text when the name ends in
// ".gltf" and as binary glTF otherwise; none when it cannot be read, with the
// reason in `error`.
std::optional<tinygltf::Model> import_file(const std::string& path, std::string& error);

}  // namespace veltrane::gltf

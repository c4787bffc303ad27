#pragma once

#include <string>
#include <vector>

#include "geometry.hpp"
#include "gltf_builder/gltf_builder.hpp"

namespace veltrane::scene_gen {

// One primitive of a glTF mesh: geometry and how it is drawn.
struct MeshPart {
  const MeshData* mesh;
  int material = -1;  // -1: none (the importer's default material)
  bool wide_indices = false;
  int mode = TINYGLTF_MODE_TRIANGLES;
};

// Adds a mesh of one primitive per part and returns its index. Positions
// carry their bounds; texture coordinates are written only where the
// part's material samples a texture.
int add_mesh(tools::GltfBuilder& gltf, const std::string& name, const std::vector<MeshPart>& parts);

}  // namespace veltrane::scene_gen

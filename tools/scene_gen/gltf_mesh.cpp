/*
 * Adds a mesh to a tools::GltfBuilder, one primitive per MeshPart, with its accessors made through
 * the builder's float_vectors and indices. Positions ask for bounds, normals are written only when
 * present, and texture coordinates only when samples_texture finds a base colour or
 * metallic-roughness texture on the part's material. The mesh is appended to gltf.model.meshes and
 * its index returned.
 */
#include "gltf_mesh.hpp"

namespace veltrane::scene_gen {

namespace {

bool samples_texture(const tinygltf::Model& model, int material) {
  if (material < 0) return false;
  // material indexes the model's materials directly, so it must be -1 or a material already added.
  const auto& pbr = model.materials[static_cast<std::size_t>(material)].pbrMetallicRoughness;
  return pbr.baseColorTexture.index >= 0 || pbr.metallicRoughnessTexture.index >= 0;
}

}  // namespace

int add_mesh(tools::GltfBuilder& gltf, const std::string& name, const std::vector<MeshPart>& parts) {
  tinygltf::Mesh mesh;
  mesh.name = name;
  for (const MeshPart& part : parts) {
    tinygltf::Primitive primitive;
    primitive.mode = part.mode;
    primitive.material = part.material;
    primitive.attributes["POSITION"] =
        gltf.float_vectors(part.mesh->positions, TINYGLTF_TARGET_ARRAY_BUFFER, true);
    if (!part.mesh->normals.empty()) {
      primitive.attributes["NORMAL"] = gltf.float_vectors(part.mesh->normals, TINYGLTF_TARGET_ARRAY_BUFFER);
    }
    if (samples_texture(gltf.model, part.material) && !part.mesh->uvs.empty()) {
      primitive.attributes["TEXCOORD_0"] = gltf.float_vectors(part.mesh->uvs, TINYGLTF_TARGET_ARRAY_BUFFER);
    }
    primitive.indices = gltf.indices(part.mesh->indices, part.wide_indices);
    mesh.primitives.push_back(std::move(primitive));
  }
  gltf.model.meshes.push_back(std::move(mesh));
  return static_cast<int>(gltf.model.meshes.size()) - 1;
}

}  // namespace veltrane::scene_gen

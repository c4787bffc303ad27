#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <tiny_gltf.h>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "geometry.hpp"

namespace veltrane::scene_gen {

// Builds a glTF document whose data all lives in one binary buffer (the
// chunk of a .glb): each accessor gets its own 4-byte aligned buffer view.
// Every add_* returns the index of what it added.
class GltfBuilder {
 public:
  GltfBuilder();

  int add_view(const void* data, std::size_t bytes, int target);
  int add_floats(const std::vector<float>& values);  // SCALAR, with bounds (key times)
  int add_vec2(const std::vector<glm::vec2>& values, int target);
  int add_vec3(const std::vector<glm::vec3>& values, int target, bool bounds);
  int add_vec4(const std::vector<glm::vec4>& values);
  // 16-bit indices unless `wide`; 16-bit ones must stay below 65535 (the
  // primitive-restart value).
  int add_indices(const std::vector<std::uint32_t>& indices, bool wide);

  int add_png(const std::vector<unsigned char>& png, const std::string& name);
  int add_sampler(int min_filter, int mag_filter, int wrap_s, int wrap_t);
  int add_texture(int image, int sampler);
  int add_material(tinygltf::Material material);

  struct Part {
    const MeshData* mesh;
    int material = -1;  // -1: none (the importer's default material)
    bool wide_indices = false;
    int mode = TINYGLTF_MODE_TRIANGLES;
  };
  int add_mesh(const std::string& name, const std::vector<Part>& parts);

  int add_node(tinygltf::Node node);
  void add_child(int parent, int child);

  tinygltf::Model& model() { return model_; }

  // The whole document as .glb bytes.
  std::vector<unsigned char> glb() const;

 private:
  int add_accessor(int view, int component_type, int type, std::size_t count,
                   std::vector<double> min, std::vector<double> max);

  tinygltf::Model model_;
};

}  // namespace veltrane::scene_gen

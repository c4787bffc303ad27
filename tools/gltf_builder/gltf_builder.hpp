#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <tiny_gltf.h>

namespace veltrane::tools {

// Builds a glTF document from code. Its data all lives in one binary buffer
// (the chunk of a .glb), each view 4-byte aligned in it. Every adder returns
// the index of what it added; `model` stays open to direct changes, which is
// how a test spoils a document or a generator adds what no adder covers.
class GltfBuilder {
 public:
  tinygltf::Model model;

  // `generator` names the program in the asset record; empty leaves it out.
  explicit GltfBuilder(std::string generator = {});

  // Bytes appended to the buffer as a new view; `target` 0 names none.
  int view(const void* data, std::size_t bytes, std::size_t stride = 0, int target = 0);
  int accessor(int view, int component_type, int type, std::size_t count, std::size_t byte_offset = 0);

  // `data` as elements of `components` values each, in a view of its own.
  template <class T>
  int values(const std::vector<T>& data, int component_type, int type, std::size_t components) {
    const int v = view(data.data(), data.size() * sizeof(T));
    return accessor(v, component_type, type, data.size() / components);
  }
  int floats(const std::vector<float>& data, int type, std::size_t components) {
    return values(data, TINYGLTF_COMPONENT_TYPE_FLOAT, type, components);
  }

  // Tightly packed float vectors (float, or a vector type of 2 to 4 floats
  // such as glm::vec3) in a view of their own; with `bounds` the accessor
  // carries each component's least and greatest value.
  template <class Vector>
  int float_vectors(const std::vector<Vector>& data, int target = 0, bool bounds = false) {
    constexpr std::size_t n = sizeof(Vector) / sizeof(float);
    static_assert(n >= 1 && n <= 4 && sizeof(Vector) == n * sizeof(float));
    constexpr std::array<int, 4> types{TINYGLTF_TYPE_SCALAR, TINYGLTF_TYPE_VEC2, TINYGLTF_TYPE_VEC3,
                                       TINYGLTF_TYPE_VEC4};
    const int a = accessor(view(data.data(), data.size() * sizeof(Vector), 0, target),
                           TINYGLTF_COMPONENT_TYPE_FLOAT, types[n - 1], data.size());
    if (bounds) {
      const auto* floats = reinterpret_cast<const float*>(data.data());
      set_bounds(a, floats, data.size(), n);
    }
    return a;
  }

  // Key times of an animation sampler, with the bounds glTF asks of them.
  int key_times(const std::vector<float>& times) { return float_vectors(times, 0, true); }

  // An index list for the element array buffer: 16-bit (each index below
  // 65535, the primitive-restart value) unless `wide`.
  int indices(const std::vector<std::uint32_t>& indices, bool wide);

  // An image of PNG bytes stored in a view.
  int png_image(const std::vector<unsigned char>& png, const std::string& name);
  int sampler(int min_filter, int mag_filter, int wrap_s, int wrap_t);
  int texture(int image, int sampler = -1);
  // A texture of a 2x2 image of one RGBA colour.
  int solid_texture(std::array<unsigned char, 4> rgba = {200, 200, 200, 200});
  // `count` textures that all show one new 1x1 RGBA image.
  void textures_of_one_image(std::size_t count);
  int material(tinygltf::Material material);

  // One triangle at z = 0 with normals +z and uvs.
  int triangle_mesh(int material = -1);

  int node(tinygltf::Node node);
  int node(const std::string& name, std::vector<int> children = {});
  void add_child(int parent, int child);
  int scene(std::vector<int> roots);

  // An animation of one channel that drives `path` of `node` with the key
  // times and values of two accessors.
  void animation(int node, const std::string& path, int times, int values);
  int perspective_camera(double yfov = 1.0, double aspect = 1.0, double znear = 0.1, double zfar = 100.0);
  // Adds a KHR_lights_punctual light and points the node at it.
  void light(int node, const std::string& type, std::vector<double> color, double intensity);

  // The whole document as .glb bytes. A buffer without bytes makes an
  // invalid file, so a document without data is written without one.
  std::vector<unsigned char> glb() const;
  // Writes glb() to the file at `path`.
  void save(const std::filesystem::path& path) const;

 private:
  void set_bounds(int accessor, const float* values, std::size_t count, std::size_t components);
};

}  // namespace veltrane::tools

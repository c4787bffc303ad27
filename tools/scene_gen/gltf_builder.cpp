/*
 * Assembles a tinygltf::Model whose binary data all lives in buffer 0. add_view pads that buffer
 * to a 4-byte boundary, copies raw bytes in and records a view; the typed add_* methods each put
 * an accessor over a fresh view. The other adds append samplers, textures, materials, meshes and
 * nodes to the model's arrays and return their index, and later objects refer to earlier ones by
 * those numbers. add_mesh reads the materials already present to decide on texture coordinates, so
 * materials come before the meshes using them. glb serialises the finished model as binary glTF.
 */
#include "gltf_builder.hpp"

#include <algorithm>
#include <limits>
#include <sstream>
#include <stdexcept>

namespace veltrane::scene_gen {

namespace {

template <typename Vec>
std::pair<std::vector<double>, std::vector<double>> bounds_of(const std::vector<Vec>& values) {
  constexpr int n = Vec::length();
  // Starting from the widest range means an empty vector returns min = max() and max = lowest().
  std::vector<double> min(n, std::numeric_limits<double>::max());
  std::vector<double> max(n, std::numeric_limits<double>::lowest());
  for (const Vec& v : values) {
    for (int c = 0; c < n; ++c) {
      min[c] = std::min(min[c], static_cast<double>(v[c]));
      max[c] = std::max(max[c], static_cast<double>(v[c]));
    }
  }
  return {min, max};
}

}  // namespace

GltfBuilder::GltfBuilder() {
  model_.asset.version = "2.0";
  model_.asset.generator = "veltrane scene_gen";
  // Buffer 0 is made here; every view points into it.
  model_.buffers.emplace_back();
}

int GltfBuilder::add_view(const void* data, std::size_t bytes, int target) {
  auto& bin = model_.buffers[0].data;
  // Rounds the size up to a multiple of 4 with zero bytes, e.g. 10 becomes 12 and 12 stays 12, so
  // the offset taken next is aligned.
  bin.resize((bin.size() + 3) & ~std::size_t{3}, 0);
  tinygltf::BufferView view;
  view.buffer = 0;
  view.byteOffset = bin.size();
  view.byteLength = bytes;
  view.target = target;
  const auto* begin = static_cast<const unsigned char*>(data);
  bin.insert(bin.end(), begin, begin + bytes);
  model_.bufferViews.push_back(view);
  return static_cast<int>(model_.bufferViews.size()) - 1;
}

int GltfBuilder::add_accessor(int view, int component_type, int type, std::size_t count,
                              std::vector<double> min, std::vector<double> max) {
  tinygltf::Accessor accessor;
  accessor.bufferView = view;
  accessor.componentType = component_type;
  accessor.type = type;
  accessor.count = count;
  accessor.minValues = std::move(min);
  accessor.maxValues = std::move(max);
  model_.accessors.push_back(accessor);
  return static_cast<int>(model_.accessors.size()) - 1;
}

int GltfBuilder::add_floats(const std::vector<float>& values) {
  // Animation inputs need their min and max in glTF; values must not be empty, since
  // minmax_element then returns end iterators that are dereferenced below.
  const auto [lo, hi] = std::minmax_element(values.begin(), values.end());
  const int view = add_view(values.data(), values.size() * sizeof(float), 0);
  return add_accessor(view, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_SCALAR, values.size(),
                      {*lo}, {*hi});
}

int GltfBuilder::add_vec2(const std::vector<glm::vec2>& values, int target) {
  const int view = add_view(values.data(), values.size() * sizeof(glm::vec2), target);
  return add_accessor(view, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC2, values.size(), {},
                      {});
}

int GltfBuilder::add_vec3(const std::vector<glm::vec3>& values, int target, bool bounds) {
  const int view = add_view(values.data(), values.size() * sizeof(glm::vec3), target);
  // Without bounds the pair is two empty vectors, stored as no min or max.
  auto [min, max] = bounds ? bounds_of(values) : decltype(bounds_of(values)){};
  return add_accessor(view, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC3, values.size(),
                      std::move(min), std::move(max));
}

int GltfBuilder::add_vec4(const std::vector<glm::vec4>& values) {
  const int view = add_view(values.data(), values.size() * sizeof(glm::vec4), 0);
  return add_accessor(view, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC4, values.size(), {},
                      {});
}

int GltfBuilder::add_indices(const std::vector<std::uint32_t>& indices, bool wide) {
  int view = -1;
  if (wide) {
    view = add_view(indices.data(), indices.size() * sizeof(std::uint32_t),
                    TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER);
  } else {
    std::vector<std::uint16_t> narrow;
    for (std::uint32_t i : indices) {
      // Checked before anything reaches the buffer, so a mesh that throws leaves no half-written
      // view; 65535 itself is refused as well.
      if (i >= 0xFFFF) throw std::runtime_error("mesh too large for 16-bit indices");
      narrow.push_back(static_cast<std::uint16_t>(i));
    }
    view = add_view(narrow.data(), narrow.size() * sizeof(std::uint16_t),
                    TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER);
  }
  return add_accessor(view,
                      wide ? TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT
                           : TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT,
                      TINYGLTF_TYPE_SCALAR, indices.size(), {}, {});
}

int GltfBuilder::add_png(const std::vector<unsigned char>& png, const std::string& name) {
  tinygltf::Image image;
  image.name = name;
  image.mimeType = "image/png";
  // The PNG bytes sit in the shared buffer and the image points at their view; the mime type tells
  // readers how to decode them.
  image.bufferView = add_view(png.data(), png.size(), 0);
  model_.images.push_back(image);
  return static_cast<int>(model_.images.size()) - 1;
}

int GltfBuilder::add_sampler(int min_filter, int mag_filter, int wrap_s, int wrap_t) {
  tinygltf::Sampler sampler;
  sampler.minFilter = min_filter;
  sampler.magFilter = mag_filter;
  sampler.wrapS = wrap_s;
  sampler.wrapT = wrap_t;
  model_.samplers.push_back(sampler);
  return static_cast<int>(model_.samplers.size()) - 1;
}

int GltfBuilder::add_texture(int image, int sampler) {
  tinygltf::Texture texture;
  texture.source = image;
  texture.sampler = sampler;
  model_.textures.push_back(texture);
  return static_cast<int>(model_.textures.size()) - 1;
}

int GltfBuilder::add_material(tinygltf::Material material) {
  model_.materials.push_back(std::move(material));
  return static_cast<int>(model_.materials.size()) - 1;
}

// Each part becomes one primitive whose accessors are written in the order positions, normals,
// texture coordinates, indices; only positions carry bounds. part.material indexes
// model_.materials directly, so it must be -1 or a material already added.
int GltfBuilder::add_mesh(const std::string& name, const std::vector<Part>& parts) {
  tinygltf::Mesh mesh;
  mesh.name = name;
  for (const Part& part : parts) {
    tinygltf::Primitive primitive;
    primitive.mode = part.mode;
    primitive.material = part.material;
    primitive.attributes["POSITION"] =
        add_vec3(part.mesh->positions, TINYGLTF_TARGET_ARRAY_BUFFER, true);
    // Line meshes carry no normals and get no NORMAL attribute.
    if (!part.mesh->normals.empty()) {
      primitive.attributes["NORMAL"] =
          add_vec3(part.mesh->normals, TINYGLTF_TARGET_ARRAY_BUFFER, false);
    }
    // Texture coordinates only where a texture is sampled.
    const bool textured =
        part.material >= 0 &&
        (model_.materials[part.material].pbrMetallicRoughness.baseColorTexture.index >= 0 ||
         model_.materials[part.material].pbrMetallicRoughness.metallicRoughnessTexture.index >= 0);
    if (textured && !part.mesh->uvs.empty()) {
      primitive.attributes["TEXCOORD_0"] = add_vec2(part.mesh->uvs, TINYGLTF_TARGET_ARRAY_BUFFER);
    }
    primitive.indices = add_indices(part.mesh->indices, part.wide_indices);
    mesh.primitives.push_back(std::move(primitive));
  }
  model_.meshes.push_back(std::move(mesh));
  return static_cast<int>(model_.meshes.size()) - 1;
}

int GltfBuilder::add_node(tinygltf::Node node) {
  model_.nodes.push_back(std::move(node));
  return static_cast<int>(model_.nodes.size()) - 1;
}

void GltfBuilder::add_child(int parent, int child) { model_.nodes[parent].children.push_back(child); }

std::vector<unsigned char> GltfBuilder::glb() const {
  std::ostringstream out;
  tinygltf::TinyGLTF writer;
  // The third argument turns off pretty printing and the fourth asks for binary output, the .glb
  // layout.
  if (!writer.WriteGltfSceneToStream(&model_, out, false, true) || !out) {
    throw std::runtime_error("failed to serialise the glTF document");
  }
  const std::string bytes = out.str();
  return {bytes.begin(), bytes.end()};
}

}  // namespace veltrane::scene_gen

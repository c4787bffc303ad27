#pragma once

// Builds small glTF documents in a test and writes them as .glb files.

#include <tiny_gltf.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/temp_file.hpp"

namespace veltrane::testing {

class GltfBuilder {
 public:
  tinygltf::Model model;

  GltfBuilder() {
    model.asset.version = "2.0";
    model.buffers.emplace_back();
  }

  // Appends bytes to buffer 0 (4-byte aligned) as a new view.
  int view(const void* data, std::size_t bytes, std::size_t stride = 0) {
    auto& blob = model.buffers[0].data;
    while (blob.size() % 4 != 0) blob.push_back(0);
    tinygltf::BufferView v;
    v.buffer = 0;
    v.byteOffset = blob.size();
    v.byteLength = bytes;
    v.byteStride = stride;
    const auto* begin = static_cast<const unsigned char*>(data);
    blob.insert(blob.end(), begin, begin + bytes);
    model.bufferViews.push_back(v);
    return static_cast<int>(model.bufferViews.size() - 1);
  }

  int accessor(int view, int component_type, int type, std::size_t count, std::size_t byte_offset = 0) {
    tinygltf::Accessor a;
    a.bufferView = view;
    a.componentType = component_type;
    a.type = type;
    a.count = count;
    a.byteOffset = byte_offset;
    model.accessors.push_back(a);
    return static_cast<int>(model.accessors.size() - 1);
  }

  template <class T>
  int values(const std::vector<T>& data, int component_type, int type, std::size_t components) {
    const int v = view(data.data(), data.size() * sizeof(T));
    return accessor(v, component_type, type, data.size() / components);
  }
  int floats(const std::vector<float>& data, int type, std::size_t components) {
    return values(data, TINYGLTF_COMPONENT_TYPE_FLOAT, type, components);
  }

  // A texture of a 2x2 image of one RGBA colour; returns its index.
  int texture(std::array<unsigned char, 4> rgba = {200, 200, 200, 200}) {
    tinygltf::Image image;
    image.width = image.height = 2;
    image.component = 4;
    image.bits = 8;
    image.pixel_type = TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE;
    for (int i = 0; i < 4; ++i) image.image.insert(image.image.end(), rgba.begin(), rgba.end());
    image.mimeType = "image/png";
    model.images.push_back(image);
    tinygltf::Texture texture;
    texture.source = static_cast<int>(model.images.size() - 1);
    model.textures.push_back(texture);
    return static_cast<int>(model.textures.size() - 1);
  }

  // `count` textures that all show one new 1x1 RGBA image.
  void textures_of_one_image(std::size_t count) {
    tinygltf::Image image;
    image.width = image.height = 1;
    image.component = 4;
    image.bits = 8;
    image.pixel_type = TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE;
    image.image = {10, 20, 30, 255};
    image.mimeType = "image/png";
    model.images.push_back(image);
    tinygltf::Texture texture;
    texture.source = static_cast<int>(model.images.size() - 1);
    model.textures.insert(model.textures.end(), count, texture);
  }

  int node(const std::string& name, std::vector<int> children = {}) {
    tinygltf::Node n;
    n.name = name;
    n.children = std::move(children);
    model.nodes.push_back(n);
    return static_cast<int>(model.nodes.size() - 1);
  }

  int scene(std::vector<int> roots) {
    tinygltf::Scene s;
    s.nodes = std::move(roots);
    model.scenes.push_back(s);
    return static_cast<int>(model.scenes.size() - 1);
  }

  // One triangle at z = 0 with normals +z and uvs; returns the mesh index.
  int triangle_mesh(int material = -1) {
    const int positions = floats({0, 0, 0, 1, 0, 0, 0, 1, 0}, TINYGLTF_TYPE_VEC3, 3);
    const int normals = floats({0, 0, 1, 0, 0, 1, 0, 0, 1}, TINYGLTF_TYPE_VEC3, 3);
    const int uvs = floats({0, 0, 1, 0, 0, 1}, TINYGLTF_TYPE_VEC2, 2);
    const std::vector<std::uint16_t> indices = {0, 1, 2};
    const int index_view = view(indices.data(), 6);
    tinygltf::Primitive p;
    p.attributes = {{"POSITION", positions}, {"NORMAL", normals}, {"TEXCOORD_0", uvs}};
    p.indices = accessor(index_view, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT, TINYGLTF_TYPE_SCALAR, 3);
    p.material = material;
    p.mode = TINYGLTF_MODE_TRIANGLES;
    tinygltf::Mesh m;
    m.primitives.push_back(p);
    model.meshes.push_back(m);
    return static_cast<int>(model.meshes.size() - 1);
  }

  // An animation of one channel that drives `path` of `node` with the key
  // times and values of two accessors.
  void animation(int node, const std::string& path, int times, int values) {
    tinygltf::Animation animation;
    animation.samplers.push_back({});
    animation.samplers[0].input = times;
    animation.samplers[0].output = values;
    animation.channels.push_back({});
    animation.channels[0].sampler = 0;
    animation.channels[0].target_node = node;
    animation.channels[0].target_path = path;
    model.animations.push_back(animation);
  }

  int perspective_camera(double yfov = 1.0, double aspect = 1.0, double znear = 0.1, double zfar = 100.0) {
    tinygltf::Camera c;
    c.type = "perspective";
    c.perspective.yfov = yfov;
    c.perspective.aspectRatio = aspect;
    c.perspective.znear = znear;
    c.perspective.zfar = zfar;
    model.cameras.push_back(c);
    return static_cast<int>(model.cameras.size() - 1);
  }

  // Adds a KHR_lights_punctual light and points the node at it.
  void light(int node, const std::string& type, std::vector<double> color, double intensity) {
    tinygltf::Light l;
    l.type = type;
    l.color = std::move(color);
    l.intensity = intensity;
    model.lights.push_back(l);
    tinygltf::Value::Object ext;
    ext["light"] = tinygltf::Value(static_cast<int>(model.lights.size() - 1));
    model.nodes[static_cast<std::size_t>(node)].extensions["KHR_lights_punctual"] = tinygltf::Value(ext);
    if (model.extensionsUsed.empty()) model.extensionsUsed.push_back("KHR_lights_punctual");
  }

  // Writes the document as a .glb file in the temporary folder; the file is
  // removed when the test ends.
  std::string write(const std::string& name) const {
    const auto path = test_temp_path(name + ".glb").string();
    // A buffer without bytes makes an invalid file.
    tinygltf::Model written = model;
    if (written.buffers.size() == 1 && written.buffers[0].data.empty()) written.buffers.clear();
    tinygltf::TinyGLTF writer;
    std::ofstream out(path, std::ios::binary);
    writer.WriteGltfSceneToStream(&written, out, false, true);
    return path;
  }
};

}  // namespace veltrane::testing

/*
 * Fills a tinygltf::Model record by record. Each adder appends to one of the model's lists through
 * append and returns the new index, which later calls take to link records. So a view must come
 * before its accessor, an image before its texture and a node before its scene. All binary data
 * goes into buffer 0, created by the constructor, with each view starting on a 4-byte boundary.
 * glb serialises the model as binary glTF, dropping that buffer when nothing was written to it,
 * and save writes those bytes to a file.
 */
#include "gltf_builder/gltf_builder.hpp"


#include <algorithm>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <stdexcept>

namespace veltrane::tools {

namespace {

// Appends `item` to one of the document's lists; returns its index.
template <class T>
int append(std::vector<T>& list, T item) {
  // The index is the size after the push less one, so the third item gets 2.
  list.push_back(std::move(item));
  return static_cast<int>(list.size() - 1);
}

}  // namespace

GltfBuilder::GltfBuilder(std::string generator) {
  model.asset.version = "2.0";
  model.asset.generator = std::move(generator);
  // Buffer 0 exists from the start, so view can always append to it without checking.
  model.buffers.emplace_back();
}

int GltfBuilder::view(const void* data, std::size_t bytes, std::size_t stride, int target) {
  auto& blob = model.buffers[0].data;
  // Pads the buffer with zeros to a multiple of 4 before the view starts: a 5-byte buffer grows to
  // 8 and the view's byteOffset is 8. byteLength stays the unpadded size.
  blob.resize((blob.size() + 3) & ~std::size_t{3}, 0);
  tinygltf::BufferView v;
  v.buffer = 0;
  v.byteOffset = blob.size();
  v.byteLength = bytes;
  v.byteStride = stride;
  v.target = target;
  const auto* begin = static_cast<const unsigned char*>(data);
  blob.insert(blob.end(), begin, begin + bytes);
  return append(model.bufferViews, std::move(v));
}

// `view` is stored as given, so it must be an index returned by view earlier.
int GltfBuilder::accessor(int view, int component_type, int type, std::size_t count, std::size_t byte_offset) {
  tinygltf::Accessor a;
  a.bufferView = view;
  a.componentType = component_type;
  a.type = type;
  a.count = count;
  a.byteOffset = byte_offset;
  return append(model.accessors, std::move(a));
}

void GltfBuilder::set_bounds(int accessor, const float* values, std::size_t count, std::size_t components) {
  // Each minimum starts at the largest double and each maximum at the lowest, so the first value
  // replaces both; with count 0 they stay at those extremes. `values` must hold count * components
  // floats, with component c of element i at i * components + c.
  std::vector<double> min(components, std::numeric_limits<double>::max());
  std::vector<double> max(components, std::numeric_limits<double>::lowest());
  for (std::size_t i = 0; i < count; ++i) {
    for (std::size_t c = 0; c < components; ++c) {
      min[c] = std::min(min[c], static_cast<double>(values[i * components + c]));
      max[c] = std::max(max[c], static_cast<double>(values[i * components + c]));
    }
  }
  auto& a = model.accessors[static_cast<std::size_t>(accessor)];
  a.minValues = std::move(min);
  a.maxValues = std::move(max);
}

int GltfBuilder::indices(const std::vector<std::uint32_t>& indices, bool wide) {
  int v = -1;
  if (wide) {
    // Wide indices go into the buffer as they are, 4 bytes each.
    v = view(indices.data(), indices.size() * sizeof(std::uint32_t), 0, TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER);
  } else {
    std::vector<std::uint16_t> narrow;
    for (std::uint32_t i : indices) {
      // 65535 itself is refused as well, being the 16-bit primitive-restart value. The throw comes
      // before any view is added, so the model is left unchanged.
      if (i >= 0xFFFF) throw std::runtime_error("mesh too large for 16-bit indices");
      narrow.push_back(static_cast<std::uint16_t>(i));
    }
    v = view(narrow.data(), narrow.size() * sizeof(std::uint16_t), 0, TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER);
  }
  // Both paths count one element per index: {0, 1, 2} taken narrow makes a 6-byte view and an
  // unsigned short accessor of count 3.
  return accessor(v, wide ? TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT : TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT,
                  TINYGLTF_TYPE_SCALAR, indices.size());
}

int GltfBuilder::png_image(const std::vector<unsigned char>& png, const std::string& name) {
  tinygltf::Image image;
  image.name = name;
  image.mimeType = "image/png";
  // The PNG bytes go into the buffer unchanged, in a view with no target, and the image refers to
  // that view instead of holding pixels.
  image.bufferView = view(png.data(), png.size());
  return append(model.images, std::move(image));
}

int GltfBuilder::sampler(int min_filter, int mag_filter, int wrap_s, int wrap_t) {
  tinygltf::Sampler s;
  s.minFilter = min_filter;
  s.magFilter = mag_filter;
  s.wrapS = wrap_s;
  s.wrapT = wrap_t;
  return append(model.samplers, std::move(s));
}

int GltfBuilder::texture(int image, int sampler) {
  tinygltf::Texture t;
  t.source = image;
  t.sampler = sampler;
  return append(model.textures, std::move(t));
}

namespace {

// Decoded RGBA pixels, which the writer encodes as PNG.
tinygltf::Image rgba_image(int side, std::vector<unsigned char> pixels) {
  // `pixels` must hold side * side * 4 bytes, row after row. The image carries them decoded,
  // together with its size and 4 components of 8 bits.
  tinygltf::Image image;
  image.width = image.height = side;
  image.component = 4;
  image.bits = 8;
  image.pixel_type = TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE;
  image.image = std::move(pixels);
  image.mimeType = "image/png";
  return image;
}

}  // namespace

int GltfBuilder::solid_texture(std::array<unsigned char, 4> rgba) {
  // Made at its size, then filled: in four inserts into a growing vector g++
  // 12 at -O3 sees a write past the end (-Wstringop-overflow) where none is.
  std::vector<unsigned char> pixels(4 * rgba.size());
  // 16 bytes make the 2x2 image, and i % 4 picks the channel, so byte 5 takes rgba[1]. The texture
  // gets the default sampler index -1.
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = rgba[i % rgba.size()];
  return texture(append(model.images, rgba_image(2, std::move(pixels))));
}

void GltfBuilder::textures_of_one_image(std::size_t count) {
  tinygltf::Texture t;
  // One image is added even when count is 0. Every copied texture takes that image's index as its
  // source.
  t.source = append(model.images, rgba_image(1, {10, 20, 30, 255}));
  model.textures.insert(model.textures.end(), count, t);
}

int GltfBuilder::material(tinygltf::Material material) {
  return append(model.materials, std::move(material));
}

int GltfBuilder::triangle_mesh(int material) {
  // Each attribute gets its own view and accessor: 9 position floats as VEC3 give count 3, and 6
  // uv floats as VEC2 give count 3. Counting the indices, each call adds four views and four
  // accessors.
  const int positions = floats({0, 0, 0, 1, 0, 0, 0, 1, 0}, TINYGLTF_TYPE_VEC3, 3);
  const int normals = floats({0, 0, 1, 0, 0, 1, 0, 0, 1}, TINYGLTF_TYPE_VEC3, 3);
  const int uvs = floats({0, 0, 1, 0, 0, 1}, TINYGLTF_TYPE_VEC2, 2);
  tinygltf::Primitive p;
  p.attributes = {{"POSITION", positions}, {"NORMAL", normals}, {"TEXCOORD_0", uvs}};
  p.indices = indices({0, 1, 2}, /*wide=*/false);
  p.material = material;
  p.mode = TINYGLTF_MODE_TRIANGLES;
  tinygltf::Mesh m;
  m.primitives.push_back(p);
  return append(model.meshes, std::move(m));
}

int GltfBuilder::node(tinygltf::Node node) {
  return append(model.nodes, std::move(node));
}

int GltfBuilder::node(const std::string& name, std::vector<int> children) {
  tinygltf::Node n;
  n.name = name;
  n.children = std::move(children);
  return node(std::move(n));
}

void GltfBuilder::add_child(int parent, int child) {
  model.nodes[static_cast<std::size_t>(parent)].children.push_back(child);
}

int GltfBuilder::scene(std::vector<int> roots) {
  tinygltf::Scene s;
  s.nodes = std::move(roots);
  return append(model.scenes, std::move(s));
}

void GltfBuilder::animation(int node, const std::string& path, int times, int values) {
  tinygltf::Animation animation;
  // Sampler 0 and channel 0 are the only ones in this animation, so the channel refers to its
  // sampler by index 0. The animation's own index is not returned.
  animation.samplers.push_back({});
  animation.samplers[0].input = times;
  animation.samplers[0].output = values;
  animation.channels.push_back({});
  animation.channels[0].sampler = 0;
  animation.channels[0].target_node = node;
  animation.channels[0].target_path = path;
  model.animations.push_back(std::move(animation));
}

int GltfBuilder::perspective_camera(double yfov, double aspect, double znear, double zfar) {
  tinygltf::Camera c;
  c.type = "perspective";
  c.perspective.yfov = yfov;
  c.perspective.aspectRatio = aspect;
  c.perspective.znear = znear;
  c.perspective.zfar = zfar;
  return append(model.cameras, std::move(c));
}

void GltfBuilder::light(int node, const std::string& type, std::vector<double> color, double intensity) {
  tinygltf::Light l;
  l.type = type;
  l.color = std::move(color);
  l.intensity = intensity;
  tinygltf::Value::Object ext;
  // The light goes into model.lights, and the node's KHR_lights_punctual extension object holds
  // its index under "light".
  ext["light"] = tinygltf::Value(append(model.lights, std::move(l)));
  model.nodes[static_cast<std::size_t>(node)].extensions["KHR_lights_punctual"] = tinygltf::Value(ext);
  // The extension is listed only while the used list is empty, so a second light does not list it
  // twice.
  if (model.extensionsUsed.empty()) model.extensionsUsed.push_back("KHR_lights_punctual");
}

std::vector<unsigned char> GltfBuilder::glb() const {
  const tinygltf::Model* written = &model;
  tinygltf::Model without_buffer;
  // Only when buffer 0 is the sole buffer and holds no bytes is a copy written without buffers;
  // otherwise the model itself is written.
  if (model.buffers.size() == 1 && model.buffers[0].data.empty()) {
    without_buffer = model;
    without_buffer.buffers.clear();
    written = &without_buffer;
  }
  std::ostringstream out;
  tinygltf::TinyGLTF writer;
  // The flags after the stream ask for compact output and the binary .glb layout. A writer failure
  // or a failed stream throws.
  if (!writer.WriteGltfSceneToStream(written, out, false, true) || !out) {
    throw std::runtime_error("failed to serialise the glTF document");
  }
  const std::string bytes = out.str();
  return {bytes.begin(), bytes.end()};
}

void GltfBuilder::save(const std::filesystem::path& path) const {
  // The bytes are built before the file is opened, so a serialisation failure throws without
  // creating or truncating the file.
  const auto bytes = glb();
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Checked once after the write, which also catches an open that failed.
  if (!out) throw std::runtime_error("failed to write " + path.string());
}

}  // namespace veltrane::tools

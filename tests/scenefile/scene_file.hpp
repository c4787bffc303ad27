/*
 * Loads the built .glb with tinygltf, copies raw accessor data out of its buffers, finds nodes by
 * name, and gives any node's local and world transform at a time. load_model records reader errors
 * and any warning as non-fatal failures, so callers still get a model back. Show reads the node
 * hierarchy and every channel's keys once at construction and keeps a reference to the model,
 * which must outlive it; afterwards its queries only read that state, so times may be asked in any
 * order.
 */
#pragma once

// Reading the generated scene file back with tinygltf's reader, and playing
// its animation the way the demo does (every channel sampled linearly, held
// at its last key), so that tests can check the show it makes.

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <tiny_gltf.h>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "support/program_run.hpp"

namespace veltrane::testing::scenefile {

inline std::filesystem::path built_scene_path() {
  return asset_root() / "res/models/final/final.glb";
}

inline tinygltf::Model load_model(const std::filesystem::path& path) {
  tinygltf::TinyGLTF reader;
  tinygltf::Model model;
  std::string error, warning;
  const bool ok = reader.LoadBinaryFromFile(&model, &error, &warning, path.string());
  EXPECT_TRUE(ok) << path << ": " << error;
  EXPECT_TRUE(warning.empty()) << warning;
  return model;
}

// The elements of a float accessor, `width` floats each.
inline std::vector<float> read_floats(const tinygltf::Model& model, int accessor_index) {
  // The elements are read as consecutive floats from the view's offset plus the accessor's, so the
  // accessor must hold float components packed with no stride. The width comes from the type: a
  // VEC3 accessor of 10 elements gives 30 floats.
  const auto& accessor = model.accessors.at(accessor_index);
  const auto& view = model.bufferViews.at(accessor.bufferView);
  const auto& data = model.buffers.at(view.buffer).data;
  const int width = tinygltf::GetNumComponentsInType(accessor.type);
  std::vector<float> values(accessor.count * width);
  std::memcpy(values.data(), data.data() + view.byteOffset + accessor.byteOffset,
              values.size() * sizeof(float));
  return values;
}

// Widens every index to 32 bits: an UNSIGNED_INT accessor is read 4 bytes per index, any other
// type 2 bytes, so index 5 of a short accessor sits 10 bytes past its start.
inline std::vector<std::uint32_t> read_indices(const tinygltf::Model& model, int accessor_index) {
  const auto& accessor = model.accessors.at(accessor_index);
  const auto& view = model.bufferViews.at(accessor.bufferView);
  const unsigned char* p = model.buffers.at(view.buffer).data.data() + view.byteOffset +
                           accessor.byteOffset;
  std::vector<std::uint32_t> indices(accessor.count);
  for (std::size_t i = 0; i < accessor.count; ++i) {
    if (accessor.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT) {
      std::memcpy(&indices[i], p + 4 * i, 4);
    } else {
      std::uint16_t v;
      std::memcpy(&v, p + 2 * i, 2);
      indices[i] = v;
    }
  }
  return indices;
}

// All nodes with exactly this name, in node order; empty when none has it.
inline std::vector<int> nodes_named(const tinygltf::Model& model, const std::string& name) {
  std::vector<int> found;
  for (int i = 0; i < static_cast<int>(model.nodes.size()); ++i) {
    if (model.nodes[i].name == name) found.push_back(i);
  }
  return found;
}

// -1 both when the name is missing and when it is repeated, so a caller's check for a non-negative
// index also rules out duplicates.
inline int node_named(const tinygltf::Model& model, const std::string& name) {
  const auto found = nodes_named(model, name);
  return found.size() == 1 ? found.front() : -1;
}

// The show as the demo plays it: node transforms driven by the animation's
// channels, sampled at a time in seconds.
class Show {
 public:
  // Records each child's parent and each channel's keys under its (node, path) pair; try_emplace
  // keeps the first channel met for a pair, so a later animation driving the same node and path is
  // ignored.
  explicit Show(const tinygltf::Model& model) : model_(model) {
    for (int i = 0; i < static_cast<int>(model.nodes.size()); ++i) {
      for (int child : model.nodes[i].children) parent_[child] = i;
    }
    for (const auto& animation : model.animations) {
      for (const auto& channel : animation.channels) {
        const auto& sampler = animation.samplers.at(channel.sampler);
        Channel c{read_floats(model, sampler.input), read_floats(model, sampler.output)};
        channels_.try_emplace({channel.target_node, channel.target_path}, std::move(c));
      }
    }
  }

  bool animated(int node, const std::string& path) const {
    return channels_.contains({node, path});
  }

  // A node given as a matrix is returned as stored, unaffected by any channel. Otherwise the
  // node's own translation, rotation and scale, or identity defaults, are overridden by whichever
  // channels drive them, then composed as translation times rotation times scale.
  glm::mat4 local(int node, float t) const {
    const auto& n = model_.nodes.at(node);
    if (!n.matrix.empty()) {
      glm::dmat4 m;
      // glTF stores the 16 doubles column by column, the same layout as glm, so a plain copy keeps
      // the element order.
      std::copy(n.matrix.begin(), n.matrix.end(), glm::value_ptr(m));
      return glm::mat4(m);
    }
    glm::vec3 translation(0.0f), scale(1.0f);
    glm::vec4 rotation(0, 0, 0, 1);
    if (n.translation.size() == 3) translation = {n.translation[0], n.translation[1], n.translation[2]};
    if (n.rotation.size() == 4) rotation = {n.rotation[0], n.rotation[1], n.rotation[2], n.rotation[3]};
    if (n.scale.size() == 3) scale = {n.scale[0], n.scale[1], n.scale[2]};
    if (auto v = sample(node, "translation", t)) translation = glm::vec3(*v);
    if (auto v = sample(node, "rotation", t)) rotation = *v;
    if (auto v = sample(node, "scale", t)) scale = glm::vec3(*v);
    // glTF stores the quaternion as x, y, z, w while this glm constructor takes w first, hence the
    // reordering.
    const glm::quat q(rotation.w, rotation.x, rotation.y, rotation.z);
    return glm::translate(glm::mat4(1.0f), translation) * glm::mat4_cast(q) *
           glm::scale(glm::mat4(1.0f), scale);
  }

  // Recurses up the parent chain, so world is the parent's world times local; a node with no
  // parent entry is a root and returns its local matrix.
  glm::mat4 world(int node, float t) const {
    const auto parent = parent_.find(node);
    const glm::mat4 l = local(node, t);
    return parent == parent_.end() ? l : world(parent->second, t) * l;
  }

  glm::vec3 world_position(int node, float t) const { return glm::vec3(world(node, t)[3]); }

 private:
  struct Channel {
    std::vector<float> times;
    std::vector<float> values;
  };

  // Linear between the bracketing keys (rotations by normalised linear
  // interpolation along the shorter arc); the last key outside them.
  std::optional<glm::vec4> sample(int node, const std::string& path, float t) const {
    const auto it = channels_.find({node, path});
    if (it == channels_.end()) return std::nullopt;
    const Channel& c = it->second;
    // Values per key: 20 rotation keys stored as 80 floats give a width of 4; a translation
    // channel gives 3 and its vector's fourth component stays 0.
    const int width = static_cast<int>(c.values.size() / c.times.size());
    const auto value = [&](std::size_t k) {
      glm::vec4 v(0.0f);
      for (int i = 0; i < width; ++i) v[i] = c.values[k * width + i];
      return v;
    };
    // Scans the segments in order and takes the first that brackets t, so a time equal to an inner
    // key uses the earlier segment with f = 1, which yields that key.
    for (std::size_t i = 0; i + 1 < c.times.size(); ++i) {
      if (c.times[i] <= t && t <= c.times[i + 1]) {
        // Keys at 2 s and 4 s with t = 3 give f = 0.5, the midpoint of the two values.
        const float f = (t - c.times[i]) / (c.times[i + 1] - c.times[i]);
        glm::vec4 a = value(i), b = value(i + 1);
        if (width == 4) {
          if (glm::dot(a, b) < 0) b = -b;
          return glm::normalize(a * (1 - f) + b * f);
        }
        return a * (1 - f) + b * f;
      }
    }
    // Reached when t lies outside every segment, before the first key as well as after the last,
    // or when the channel has a single key.
    return value(c.times.size() - 1);
  }

  const tinygltf::Model& model_;
  std::map<int, int> parent_;
  std::map<std::pair<int, std::string>, Channel> channels_;
};

}  // namespace veltrane::testing::scenefile

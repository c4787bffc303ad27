/*
 * Turns glTF animation channels into keyframe animators. import_animations resolves each channel's
 * sampler and interpolation, then reads key times and key values through sampler_accessor and
 * floats_of. make_animator checks the counts and copies the values into a position, rotation or
 * scale animator. Every failed check ends the load through reject, and animators are appended to
 * the caller's vectors without clearing them.
 */
#include "scene/animation_import.hpp"

#include <tiny_gltf.h>

#include <fmt/format.h>

#include <cstring>
#include <string>
#include <utility>

#include "core/fatal.hpp"
#include "core/log.hpp"
#include "gltf/gltf_access.hpp"

namespace veltrane {
namespace {

// The elements of animation accessor `accessor` as `components` floats each,
// honouring the view's stride.
std::vector<float> floats_of(const gltf::AccessorBytes& bytes, int accessor, std::size_t components,
                             spdlog::logger& logger) {
  // Only float data of exactly the requested width passes: a VEC3 float element is 12 bytes.
  // Integer-component data, such as normalised short rotations, is refused here.
  if (bytes.accessor->componentType != TINYGLTF_COMPONENT_TYPE_FLOAT ||
      bytes.element_size != components * sizeof(float))
    reject(logger, fmt::format("Animation accessor {} does not hold {} floats", accessor,
                               components == 1 ? "SCALAR" : fmt::format("VEC{}", components)));
  // element(i) applies the view's stride, so interleaved data comes out packed. For example, with
  // a stride of 16 and 3 floats, element 1 starts 16 bytes in and is stored at values[3].
  std::vector<float> values(bytes.count * components);
  for (std::size_t i = 0; i < bytes.count; ++i)
    std::memcpy(&values[i * components], bytes.element(i), components * sizeof(float));
  return values;
}

gltf::AccessorBytes sampler_accessor(const tinygltf::Model& model, int accessor, spdlog::logger& logger) {
  // Every sampler accessor must have a buffer view; one without a view stops the load with this
  // message.
  return gltf::accessor_bytes(model, accessor, "No view for accessor", logger);
}

template <class Animator>
Shared<Animator> make_animator(int node, std::vector<float> times, const std::vector<float>& values,
                               int output_accessor, Interpolation interpolation, spdlog::logger& logger) {
  // This is 3 for the vec3 translation and scale values and 4 for the quaternion rotation values.
  constexpr std::size_t components = Animator::Value::length();
  if (times.empty()) reject(logger, "An animation channel has no key times");
  // A CUBICSPLINE sampler needs exactly three outputs per key time. For example, 2 key times need
  // 6 values: in-tangent, value and out-tangent for each key.
  if (interpolation == Interpolation::CubicSpline && values.size() / components != 3 * times.size())
    reject(logger, fmt::format("Animation accessor {} holds {} values for {} key times; a CUBICSPLINE "
                               "sampler needs three per key time",
                               output_accessor, values.size() / components, times.size()));
  // Linear and step sampling read one value per key, so there must be at least as many values as
  // times; any extra values are still copied into out_buffer.
  if (values.size() / components < times.size())
    reject(logger, fmt::format("Animation accessor {} holds fewer values than key times", output_accessor));
  Animator animator;
  animator.scene_object_index = static_cast<std::size_t>(node);
  animator.interpolation = interpolation;
  for (std::size_t i = 0; i < values.size() / components; ++i) {
    typename Animator::Value value;
    // Component c goes to value[c]; for glm::quat that index order is x, y, z, w, the same order
    // glTF stores rotations in.
    for (std::size_t c = 0; c < components; ++c) value[static_cast<int>(c)] = values[i * components + c];
    animator.out_buffer.push_back(value);
  }
  // min_time and max_time are simply the first and last key times; the key order is taken as given
  // and not sorted.
  animator.min_time = times.front();
  animator.max_time = times.back();
  animator.in_buffer = std::move(times);
  return Shared<Animator>::make(std::move(animator));
}

}  // namespace

void import_animations(const tinygltf::Model& model, spdlog::logger& logger,
                       std::vector<Shared<PositionAnimator>>& position_animators,
                       std::vector<Shared<RotationAnimator>>& rotation_animators,
                       std::vector<Shared<ScaleAnimator>>& scale_animators) {
  for (const auto& animation : model.animations) {
    for (const auto& channel : animation.channels) {
      // channel.sampler indexes into the animation's own samplers, not a document-wide list.
      if (!gltf::in_range(animation.samplers, channel.sampler))
        reject(logger, fmt::format("Animation sampler {} does not exist", channel.sampler));
      const auto& sampler = animation.samplers[static_cast<std::size_t>(channel.sampler)];
      const auto interpolation = interpolation_from_gltf(sampler.interpolation);
      if (!interpolation)
        reject(logger, fmt::format("Animation sampler {} has the unknown interpolation \"{}\"",
                                   channel.sampler, sampler.interpolation));
      // Key times are scalar floats, one per key.
      auto times = floats_of(sampler_accessor(model, sampler.input, logger), sampler.input, 1, logger);
      // Every channel's key values need a view, whatever its path.
      const auto values = sampler_accessor(model, sampler.output, logger);
      const auto& path = channel.target_path;
      // Only the three node transform paths produce animators; the remaining branches just log and
      // move on to the next channel.
      if (path == "translation") {
        position_animators.push_back(make_animator<PositionAnimator>(
            channel.target_node, std::move(times), floats_of(values, sampler.output, 3, logger), sampler.output,
            *interpolation, logger));
      } else if (path == "rotation") {
        rotation_animators.push_back(make_animator<RotationAnimator>(
            channel.target_node, std::move(times), floats_of(values, sampler.output, 4, logger), sampler.output,
            *interpolation, logger));
      } else if (path == "scale") {
        scale_animators.push_back(make_animator<ScaleAnimator>(
            channel.target_node, std::move(times), floats_of(values, sampler.output, 3, logger), sampler.output,
            *interpolation, logger));
      } else if (path == "weights") {
        VLOG_INFO(&logger, "MorphTargetWeights not supported. Skipping...");
      } else {
        VLOG_INFO(&logger, "Animation path {} not supported. Skipping...", path);
      }
    }
  }
}

}  // namespace veltrane

#pragma once

// Keyframe channels of one node's translation, rotation or scale. Every
// channel is sampled linearly (rotations by normalised linear interpolation),
// plays once and then holds its last key.

#include <cmath>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "shader/value_text.hpp"

namespace veltrane {

struct TranslationProperty {
  static constexpr std::string_view ANIMATOR_NAME = "PositionAnimator";
  using Value = glm::vec3;
  static Value blend(const Value& a, const Value& b, float f) { return a * (1.0f - f) + b * f; }
};

struct ScaleProperty : TranslationProperty {
  static constexpr std::string_view ANIMATOR_NAME = "ScaleAnimator";
};

struct RotationProperty {
  static constexpr std::string_view ANIMATOR_NAME = "RotationAnimator";
  using Value = glm::quat;  // stored x, y, z, w
  // Along the shorter arc, renormalised.
  static Value blend(const Value& a, Value b, float f) {
    if (glm::dot(a, b) < 0.0f) b = -b;
    const Value q(a.w * (1.0f - f) + b.w * f, a.x * (1.0f - f) + b.x * f,
                  a.y * (1.0f - f) + b.y * f, a.z * (1.0f - f) + b.z * f);
    const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    return length > 0.0f ? Value(q.w / length, q.x / length, q.y / length, q.z / length) : q;
  }
};

template <class Property>
struct KeyframeAnimator {
  using Value = typename Property::Value;

  std::size_t scene_object_index = 0;  // the glTF node it animates
  std::vector<float> in_buffer;        // key times in seconds, increasing
  std::vector<Value> out_buffer;       // one value per key time at least
  float min_time = 0.0f;
  float max_time = 0.0f;
  float time = 0.0f;

  void advance(float dt) {
    time += dt;
    if (time > max_time) time = max_time;
  }

  // The value at `time`: interpolated between the first pair of keys that
  // brackets it, else (before the first key, one key only) the last value.
  Value current_value() const {
    const std::size_t keys = in_buffer.size();
    for (std::size_t i = 0; i + 1 < keys; ++i) {
      if (!(in_buffer[i] <= time) || !(time <= in_buffer[i + 1])) continue;
      const float span = in_buffer[i + 1] - in_buffer[i];
      // Equal neighbouring key times would divide by zero: take the first.
      const float f = span > 0.0f ? (time - in_buffer[i]) / span : 0.0f;
      return Property::blend(out_buffer[i], out_buffer[i + 1], f);
    }
    return out_buffer.back();
  }

  std::string to_string() const {
    return fmt::format("{} {{ scene_object_index: {}, in_buffer: {}, out_buffer: {}, min_time: {}, max_time: {}, "
                       "time: {} }}",
                       Property::ANIMATOR_NAME, scene_object_index, list_text(in_buffer), list_text(out_buffer),
                       value_text(min_time), value_text(max_time), value_text(time));
  }
};

using PositionAnimator = KeyframeAnimator<TranslationProperty>;
using RotationAnimator = KeyframeAnimator<RotationProperty>;
using ScaleAnimator = KeyframeAnimator<ScaleProperty>;

}  // namespace veltrane

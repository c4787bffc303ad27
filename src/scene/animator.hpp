#pragma once

// Keyframe channels of one node's translation, rotation or scale. A channel
// is sampled as its glTF sampler says: linearly (rotations by normalised
// linear interpolation along the shorter arc), in steps, or along a cubic
// Hermite spline. It plays once and then holds its last key.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "core/value_text.hpp"

namespace veltrane {

// How a channel's values run from key to key.
enum class Interpolation : std::uint8_t {
  Linear,
  Step,         // each key's value holds until the next key
  CubicSpline,  // three outputs per key: in-tangent, value, out-tangent
};

inline std::string_view to_string(Interpolation interpolation) {
  switch (interpolation) {
    case Interpolation::Linear: return "Linear";
    case Interpolation::Step: return "Step";
    case Interpolation::CubicSpline: return "CubicSpline";
  }
  return "?";
}

// The mode a glTF sampler names; none for a name glTF does not define.
inline std::optional<Interpolation> interpolation_from_gltf(std::string_view name) {
  if (name == "LINEAR") return Interpolation::Linear;
  if (name == "STEP") return Interpolation::Step;
  if (name == "CUBICSPLINE") return Interpolation::CubicSpline;
  return std::nullopt;
}

struct TranslationProperty {
  static constexpr std::string_view ANIMATOR_NAME = "PositionAnimator";
  using Value = glm::vec3;
  static Value blend(const Value& a, const Value& b, float f) { return a * (1.0f - f) + b * f; }
  static Value settle(const Value& v) { return v; }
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
    return settle(Value(a.w * (1.0f - f) + b.w * f, a.x * (1.0f - f) + b.x * f, a.y * (1.0f - f) + b.y * f,
                        a.z * (1.0f - f) + b.z * f));
  }
  // A blended quaternion is no rotation until it is of unit length again.
  static Value settle(const Value& q) {
    const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    return length > 0.0f ? Value(q.w / length, q.x / length, q.y / length, q.z / length) : q;
  }
};

template <class Property>
struct KeyframeAnimator {
  using Value = typename Property::Value;

  std::size_t scene_object_index = 0;  // the glTF node it animates
  std::vector<float> in_buffer;        // key times in seconds, increasing
  // One value per key time at least; three per key time for CubicSpline.
  std::vector<Value> out_buffer;
  Interpolation interpolation = Interpolation::Linear;
  float min_time = 0.0f;
  float max_time = 0.0f;
  float time = 0.0f;

  void advance(float dt) {
    time += dt;
    if (time > max_time) time = max_time;
  }

  // The value at `time`. Outside the key range (before the first key, after
  // the last) a step or spline channel holds its first or last key's value; a
  // linear one takes the last value before its first key too.
  Value current_value() const {
    switch (interpolation) {
      case Interpolation::Step: return step_value();
      case Interpolation::CubicSpline: return spline_value();
      case Interpolation::Linear: break;
    }
    return linear_value();
  }

  std::string to_string() const {
    return fmt::format("{} {{ scene_object_index: {}, in_buffer: {}, out_buffer: {}, interpolation: {}, "
                       "min_time: {}, max_time: {}, time: {} }}",
                       Property::ANIMATOR_NAME, scene_object_index, list_text(in_buffer), list_text(out_buffer),
                       veltrane::to_string(interpolation), value_text(min_time), value_text(max_time),
                       value_text(time));
  }

 private:
  // The first pair of neighbouring keys (i, i + 1) that brackets `time`.
  std::optional<std::size_t> bracketing_pair() const {
    for (std::size_t i = 0; i + 1 < in_buffer.size(); ++i)
      if (in_buffer[i] <= time && time <= in_buffer[i + 1]) return i;
    return std::nullopt;
  }

  // Where `time` lies between keys i and i + 1, from 0 to 1. Equal key times
  // would divide by zero: they give the first key.
  float fraction(std::size_t i) const {
    const float span = in_buffer[i + 1] - in_buffer[i];
    return span > 0.0f ? (time - in_buffer[i]) / span : 0.0f;
  }

  // Blended between the bracketing keys, else (before the first key, one key
  // only) the last value.
  Value linear_value() const {
    if (const auto i = bracketing_pair()) return Property::blend(out_buffer[*i], out_buffer[*i + 1], fraction(*i));
    return out_buffer.back();
  }

  // The value of the last key at or before `time`; the first before the first.
  Value step_value() const {
    std::size_t key = 0;
    for (std::size_t i = 1; i < in_buffer.size(); ++i)
      if (in_buffer[i] <= time) key = i;
    return out_buffer[key];
  }

  // The cubic Hermite spline through the bracketing keys' values, whose
  // tangents are given per second and so scale by the keys' interval.
  Value spline_value() const {
    const auto value = [&](std::size_t key) { return out_buffer[3 * key + 1]; };
    const auto i = bracketing_pair();
    if (!i) return time < in_buffer.front() ? value(0) : value(in_buffer.size() - 1);
    const float span = in_buffer[*i + 1] - in_buffer[*i];
    const Value leaving = out_buffer[3 * *i + 2] * span;   // out-tangent of key i
    const Value arriving = out_buffer[3 * *i + 3] * span;  // in-tangent of key i + 1
    const float t = fraction(*i);
    const float t2 = t * t;
    const float t3 = t2 * t;
    return Property::settle((2.0f * t3 - 3.0f * t2 + 1.0f) * value(*i) + (t3 - 2.0f * t2 + t) * leaving +
                            (-2.0f * t3 + 3.0f * t2) * value(*i + 1) + (t3 - t2) * arriving);
  }
};

using PositionAnimator = KeyframeAnimator<TranslationProperty>;
using RotationAnimator = KeyframeAnimator<RotationProperty>;
using ScaleAnimator = KeyframeAnimator<ScaleProperty>;

}  // namespace veltrane

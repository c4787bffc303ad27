#pragma once

#include <glm/vec3.hpp>

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <random>

#include "core/random.hpp"

namespace veltrane {

// Directions drawn for the occlusion kernel and uploaded every frame: the
// length of the program's samples array.
inline constexpr std::size_t SSAO_KERNEL_SAMPLES = 128;
// The shader reads only the first of them (KERNEL_SIZE in its source); the
// host draws and uploads them all.
inline constexpr std::size_t SSAO_KERNEL_READ = 32;

using KernelSamples = std::array<glm::vec3, SSAO_KERNEL_SAMPLES>;
// Uploaded with one glUniform3fv call: the samples must be packed floats.
static_assert(sizeof(KernelSamples) == SSAO_KERNEL_SAMPLES * 3 * sizeof(float));

// A float in [low, high) from one output of the generator.
template <class Generator>
float uniform_float(Generator& generator, float low, float high) {
  return low + (high - low) * unit_float(static_cast<std::uint32_t>(generator()));
}

// 128 directions in the upper half-space around +z, each scaled by a uniform
// length in [0, 1); four draws per sample: x, y in [-1, 1), z and the length
// in [0, 1).
template <class Generator>
KernelSamples generate_kernel_samples(Generator& generator) {
  KernelSamples samples;
  for (auto& sample : samples) {
    const float x = uniform_float(generator, -1.0f, 1.0f);
    const float y = uniform_float(generator, -1.0f, 1.0f);
    const float z = uniform_float(generator, 0.0f, 1.0f);
    const float scale = uniform_float(generator, 0.0f, 1.0f);
    const float m = 1.0f / std::sqrt(z * z + y * y + x * x);
    sample = glm::vec3(x * m * scale, y * m * scale, z * m * scale);
  }
  return samples;
}

}  // namespace veltrane

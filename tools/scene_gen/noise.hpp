#pragma once

#include <cstdint>

#include <glm/vec3.hpp>

namespace veltrane::scene_gen {

// Integer-hash value noise: the same inputs give the same values on every
// machine, which the byte-identical scene file relies on (no std
// distributions, whose sequences differ between standard libraries).
std::uint32_t hash_u32(std::uint32_t a, std::uint32_t b = 0, std::uint32_t c = 0,
                       std::uint32_t seed = 0);
// A number in [0, 1) drawn from the hash of (index, seed).
double hash_unit(std::uint32_t index, std::uint32_t seed);

// Smooth value noise in [-1, 1].
double value_noise(const glm::dvec3& p, std::uint32_t seed);
// Sum of `octaves` noise layers, each twice as fine and half as strong;
// roughly in [-1, 1].
double fbm(const glm::dvec3& p, int octaves, std::uint32_t seed);

}  // namespace veltrane::scene_gen

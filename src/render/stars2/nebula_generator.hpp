#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "render/stars2/chacha_rng.hpp"
#include "render/stars2/nebula.hpp"

namespace veltrane {

inline constexpr std::size_t NEBULA_COUNT = 5;
// The sky's layout is fixed: the same seed on every run.
inline constexpr std::uint64_t NEBULA_SEED = 133700000;

// Draws nebula layers from a ChaCha8 stream. The draws are bit-exact (no
// fused multiply-add, fixed word order), so every machine gets the same sky.
class NebulaGenerator {
 public:
  explicit NebulaGenerator(std::uint64_t seed) : rng_(ChaCha8Rng::from_seed(seed)) {}

  // A colour channel in [0, 1): the top 24 bits of one word.
  float color_channel();
  // A float in [lo, hi) from 23 random bits, drawn again while it rounds to hi.
  float uniform(float lo, float hi);
  // Layer i: scale, colour, intensity, falloff, offset, in this order.
  Nebula layer(std::size_t index);

 private:
  ChaCha8Rng rng_;
};

// Layers 0 .. count-1 drawn in order from a generator with NEBULA_SEED; the
// rest all zero (intensity 0 switches a layer off).
std::array<Nebula, NEBULA_COUNT> generate_nebulas(std::size_t count);

}  // namespace veltrane

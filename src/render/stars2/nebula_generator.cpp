/*
 * Turns the ChaCha8 stream into nebula layer parameters. Each draw takes whole words in a fixed
 * order, so the layers depend only on the seed and on the order of the calls.
 */
#include "render/stars2/nebula_generator.hpp"

#include <cmath>

namespace veltrane {

float NebulaGenerator::color_channel() {
  // Keeps the top 24 bits; scaling by 2^-24 converts exactly to float and gives values from 0 up
  // to 1 - 2^-24.
  return static_cast<float>(rng_.next_u32() >> 8) * 0x1p-24f;
}

float NebulaGenerator::uniform(float lo, float hi) {
  const float span = hi - lo;
  while (true) {
    const float unit = static_cast<float>(rng_.next_u32() >> 9) * 0x1p-23f;
    // Two statements, two roundings: the target has no fused multiply-add and
    // ISO mode keeps the compiler from contracting.
    const float scaled = unit * span;
    const float value = scaled + lo;
    // Rounding in the addition can give exactly hi; that draw is thrown away and another word is
    // used.
    if (value < hi) return value;
  }
}

Nebula NebulaGenerator::layer(std::size_t index) {
  Nebula nebula{};
  // The scale halves with each index: layer 0 gets [3, 6), layer 1 gets [1.5, 3), and layer 2 gets
  // [0.75, 1.5).
  nebula.scale = std::ldexp(uniform(3.0f, 6.0f), -static_cast<int>(index));
  nebula.color.r = color_channel();
  nebula.color.g = color_channel();
  nebula.color.b = color_channel();
  nebula.intensity = uniform(0.75f, 0.9f);
  nebula.falloff = uniform(3.3f, 6.0f);
  nebula.offset.x = uniform(-200.0f, 200.0f);
  nebula.offset.y = uniform(-200.0f, 200.0f);
  nebula.offset.z = uniform(-200.0f, 200.0f);
  return nebula;
}

std::array<Nebula, NEBULA_COUNT> generate_nebulas(std::size_t count) {
  std::array<Nebula, NEBULA_COUNT> nebulas{};
  NebulaGenerator generator(NEBULA_SEED);
  // A count above NEBULA_COUNT is capped. A fresh generator is made on each call, so the same
  // count always gives the same layers.
  for (std::size_t i = 0; i < NEBULA_COUNT && i < count; ++i) nebulas[i] = generator.layer(i);
  return nebulas;
}

}  // namespace veltrane

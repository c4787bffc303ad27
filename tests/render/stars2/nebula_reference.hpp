#pragma once

// The nebula sky evaluated on the CPU from its definition, for comparison with
// what the fragment program draws: classic 4D Perlin noise with its lattice
// hash and cross-polytope gradients, the five-octave domain warp and the
// front-to-back layering.

#include <array>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "render/stars2/nebula.hpp"

namespace veltrane::testing::nebula_reference {

// x mod 289 as the noise takes it, in single precision: a residue the float
// product misses stays at 289, and the lattice hash must follow it there.
inline float mod289(float x) { return x - std::floor(x * (1.0f / 289.0f)) * 289.0f; }
inline float permute(float x) { return mod289((x * 34.0f + 1.0f) * x); }

// The lattice point's hash: x, y, z and w permuted in turn.
inline float lattice_hash(const std::array<float, 4>& corner) {
  float h = permute(mod289(corner[0]));
  for (int axis = 1; axis < 4; ++axis) h = permute(h + mod289(corner[axis]));
  return h;
}

// A gradient on the 4D cross-polytope from the hash's digits in bases 7, 7
// and 6: three coordinates spaced over [-0.5, 0.5), the fourth making the sum
// of magnitudes 0.75, folded back when it would be negative.
inline glm::dvec4 gradient(float hash) {
  const auto h = static_cast<long>(hash);
  glm::dvec4 g((h % 7) / 7.0 - 0.5, (h / 7 % 7) / 7.0 - 0.5, (h / 49 % 6) / 6.0 - 0.5, 0.0);
  g.w = 0.75 - std::abs(g.x) - std::abs(g.y) - std::abs(g.z);
  if (g.w <= 0.0) {
    g.x -= g.x >= 0.0 ? 0.5 : -0.5;
    g.y -= g.y >= 0.0 ? 0.5 : -0.5;
  }
  // The inverse length by its first-order Taylor form about 1.
  const double norm = 1.79284291400159 - 0.85373472095314 * glm::dot(g, g);
  return g * norm;
}

inline double fade(double t) { return t * t * t * (t * (t * 6.0 - 15.0) + 10.0); }

// The sixteen corners' kernels weighted by the faded distances along each axis.
inline double classic_noise(const glm::dvec4& p) {
  const glm::dvec4 cell = glm::floor(p);
  const glm::dvec4 inside = p - cell;
  double sum = 0.0;
  for (int corner = 0; corner < 16; ++corner) {
    std::array<float, 4> lattice{};
    glm::dvec4 offset;
    double weight = 1.0;
    for (int axis = 0; axis < 4; ++axis) {
      const int bit = (corner >> axis) & 1;
      lattice[axis] = static_cast<float>(cell[axis] + bit);
      offset[axis] = inside[axis] - bit;
      const double t = fade(inside[axis]);
      weight *= bit ? t : 1.0 - t;
    }
    sum += weight * glm::dot(gradient(lattice_hash(lattice)), offset);
  }
  return 2.2 * sum;
}

inline double noise(const glm::dvec3& v) { return 0.5 * classic_noise(glm::dvec4(v, 0.0)) + 0.5; }

// One layer's density in direction d at `time` seconds.
inline double layer_density(const glm::dvec3& d, const Nebula& n, double time) {
  const glm::dvec3 seed = d * static_cast<double>(n.scale) + glm::dvec3(n.offset) + glm::dvec3(time / 50.0, 0, 0);
  glm::dvec3 warp(0.0);
  double frequency = 32.0;
  for (int octave = 0; octave < 5; ++octave, frequency /= 2.0) {
    const glm::dvec3 yzx(seed.y, seed.z, seed.x), zxy(seed.z, seed.x, seed.y);
    warp = glm::dvec3(noise(seed * frequency + warp), noise(yzx * frequency + warp), noise(zxy * frequency + warp));
  }
  const double v = noise(d * frequency + warp) * n.intensity;
  return std::pow(std::min(1.0, v), static_cast<double>(n.falloff));
}

// The layers composited front to back, layer 0 in front; switched-off layers
// are skipped.
template <std::size_t N>
glm::dvec4 sky(const glm::dvec3& d, const std::array<Nebula, N>& layers, double time) {
  glm::dvec4 c(0.0);
  double alpha = 0.0;
  for (const Nebula& n : layers) {
    if (n.intensity == 0.0f) continue;
    const double density = layer_density(d, n, time);
    c += (1.0 - alpha) * glm::dvec4(glm::dvec3(n.color) * density, density);
    alpha += (1.0 - alpha) * density;
  }
  return c;
}

}  // namespace veltrane::testing::nebula_reference

/*
 * Deterministic hashing and the noise built on it. hash_u32 mixes up to three integers and a seed
 * using only integer multiplies, rotations and shifts; hash_unit and lattice scale it to [0, 1)
 * and [-1, 1); value_noise blends lattice values over the eight corners of p's unit cell; fbm sums
 * octaves of it.
 */
#include "noise.hpp"

#include <cmath>
#include <initializer_list>

namespace veltrane::scene_gen {

std::uint32_t hash_u32(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t seed) {
  std::uint32_t h = seed * 0x9E3779B9u + 0x7F4A7C15u;
  for (std::uint32_t v : {a, b, c}) {
    h ^= v * 0xCC9E2D51u;
    h = (h << 13) | (h >> 19);
    h = h * 5u + 0xE6546B64u;
  }
  h ^= h >> 16;
  h *= 0x85EBCA6Bu;
  h ^= h >> 13;
  h *= 0xC2B2AE35u;
  h ^= h >> 16;
  return h;
}

double hash_unit(std::uint32_t index, std::uint32_t seed) {
  // Dividing by 2^32 keeps the result below 1.
  return static_cast<double>(hash_u32(index, 0, 0, seed)) / 4294967296.0;
}

namespace {

double lattice(int x, int y, int z, std::uint32_t seed) {
  const std::uint32_t h = hash_u32(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y),
                                   static_cast<std::uint32_t>(z), seed);
  // h / 2^31 - 1: h = 0 gives -1 and h = 2^31 gives 0.
  return static_cast<double>(h) / 2147483648.0 - 1.0;
}

// 6t^5 - 15t^4 + 10t^3 is 0 at 0 and 1 at 1 with flat slope and curvature at both, so neighbouring
// cells join smoothly.
double fade(double t) { return t * t * t * (t * (t * 6.0 - 15.0) + 10.0); }
double lerp(double a, double b, double t) { return a + (b - a) * t; }

}  // namespace

double value_noise(const glm::dvec3& p, std::uint32_t seed) {
  // floor puts p.x = -0.25 in cell -1 with fraction 0.75.
  const double fx = std::floor(p.x), fy = std::floor(p.y), fz = std::floor(p.z);
  const int x = static_cast<int>(fx), y = static_cast<int>(fy), z = static_cast<int>(fz);
  const double u = fade(p.x - fx), v = fade(p.y - fy), w = fade(p.z - fz);
  const auto layer = [&](int zz) {
    return lerp(lerp(lattice(x, y, zz, seed), lattice(x + 1, y, zz, seed), u),
                lerp(lattice(x, y + 1, zz, seed), lattice(x + 1, y + 1, zz, seed), u), v);
  };
  return lerp(layer(z), layer(z + 1), w);
}

double fbm(const glm::dvec3& p, int octaves, std::uint32_t seed) {
  double sum = 0.0, amplitude = 0.5, norm = 0.0;
  glm::dvec3 q = p;
  for (int i = 0; i < octaves; ++i) {
    sum += amplitude * value_noise(q, seed + static_cast<std::uint32_t>(i) * 131u);
    norm += amplitude;
    amplitude *= 0.5;
    // The 2.03 factor and the offset keep octave lattices from lining up.
    q = q * 2.03 + glm::dvec3(17.1, -3.7, 9.3);
  }
  // octaves must be at least 1, or norm stays 0; with 5 octaves norm is 0.96875.
  return sum / norm;
}

}  // namespace veltrane::scene_gen

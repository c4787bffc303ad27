#include "volume/open_simplex_noise.hpp"

#include <array>

namespace veltrane {
namespace {

// Kernel radius squared: the nearest-neighbour distance of the lattice, so every
// point whose kernel reaches the sample lies on a corner of the sample's cell
// in one of the two cubic lattices.
constexpr double KERNEL_RADIUS_SQUARED = 0.75;

// The kernel sum peaks at about 0.1227 (a hill-climbing search from the best of
// millions of random samples, for several seeds); this brings it just under 1.
constexpr double NORMALISATION = 8.0;

struct Gradient {
  double x, y, z;
};

// The twelve cube-edge directions twice and the eight cube-corner directions,
// all of length sqrt(2): 32 entries, so five hash bits pick one without bias.
constexpr double CORNER = 0.816496580927726;  // sqrt(2/3)
constexpr std::array<Gradient, 32> GRADIENTS = {{
    {1, 1, 0}, {-1, 1, 0}, {1, -1, 0}, {-1, -1, 0},
    {1, 0, 1}, {-1, 0, 1}, {1, 0, -1}, {-1, 0, -1},
    {0, 1, 1}, {0, -1, 1}, {0, 1, -1}, {0, -1, -1},
    {CORNER, CORNER, CORNER}, {-CORNER, CORNER, CORNER},
    {CORNER, -CORNER, CORNER}, {-CORNER, -CORNER, CORNER},
    {CORNER, CORNER, -CORNER}, {-CORNER, CORNER, -CORNER},
    {CORNER, -CORNER, -CORNER}, {-CORNER, -CORNER, -CORNER},
    {1, 1, 0}, {-1, 1, 0}, {1, -1, 0}, {-1, -1, 0},
    {1, 0, 1}, {-1, 0, 1}, {1, 0, -1}, {-1, 0, -1},
    {0, 1, 1}, {0, -1, 1}, {0, 1, -1}, {0, -1, -1},
}};

// Large odd multipliers that spread the lattice coordinates over all 64 bits
// before the final mix; a hash instead of a permutation table keeps the noise
// free of a short period.
constexpr std::uint64_t PRIME_X = 0x9E3779B97F4A7C15ull;
constexpr std::uint64_t PRIME_Y = 0xC2B2AE3D27D4EB4Full;
constexpr std::uint64_t PRIME_Z = 0x165667B19E3779F9ull;
constexpr std::uint64_t HASH_MIX = 0xD6E8FEB86659FD93ull;
// Gives the second cubic lattice its own gradients.
constexpr std::uint64_t SECOND_LATTICE = 0xA0761D6478BD642Full;

std::uint64_t mix_seed(std::uint64_t seed) {
  // splitmix64 finaliser: neighbouring seeds give unrelated hashes.
  seed += 0x9E3779B97F4A7C15ull;
  seed = (seed ^ (seed >> 30)) * 0xBF58476D1CE4E5B9ull;
  seed = (seed ^ (seed >> 27)) * 0x94D049BB133111EBull;
  return seed ^ (seed >> 31);
}

const Gradient& gradient(std::uint64_t seed, std::uint64_t xp, std::uint64_t yp,
                         std::uint64_t zp) {
  std::uint64_t hash = (seed ^ xp ^ yp ^ zp) * HASH_MIX;
  return GRADIENTS[hash >> 59];
}

// The baseline x86-64 target has no rounding instruction, so std::floor is a
// library call; the noise's inputs stay far inside the 64-bit integer range.
double fast_floor(double v) {
  auto i = static_cast<double>(static_cast<std::int64_t>(v));
  return v < i ? i - 1.0 : i;
}

// Sum of the kernels of the eight corners of the cell of one cubic lattice.
double cubic_lattice(std::uint64_t seed, double x, double y, double z) {
  double xf = fast_floor(x), yf = fast_floor(y), zf = fast_floor(z);
  // Offsets from the cell's lower corner (index 0) and its upper one (index 1).
  double dx[2] = {x - xf, x - xf - 1.0};
  double dy[2] = {y - yf, y - yf - 1.0};
  double dz[2] = {z - zf, z - zf - 1.0};
  double dx2[2] = {dx[0] * dx[0], dx[1] * dx[1]};
  double dy2[2] = {dy[0] * dy[0], dy[1] * dy[1]};
  double dz2[2] = {dz[0] * dz[0], dz[1] * dz[1]};
  auto xp0 = static_cast<std::uint64_t>(static_cast<std::int64_t>(xf)) * PRIME_X;
  auto yp0 = static_cast<std::uint64_t>(static_cast<std::int64_t>(yf)) * PRIME_Y;
  auto zp0 = static_cast<std::uint64_t>(static_cast<std::int64_t>(zf)) * PRIME_Z;
  std::uint64_t xp[2] = {xp0, xp0 + PRIME_X};
  std::uint64_t yp[2] = {yp0, yp0 + PRIME_Y};
  std::uint64_t zp[2] = {zp0, zp0 + PRIME_Z};

  double value = 0.0;
  for (int k = 0; k < 2; ++k) {
    for (int j = 0; j < 2; ++j) {
      double ayz = KERNEL_RADIUS_SQUARED - (dy2[j] + dz2[k]);
      if (ayz <= 0.0) continue;
      for (int i = 0; i < 2; ++i) {
        double a = ayz - dx2[i];
        if (a <= 0.0) continue;
        const Gradient& g = gradient(seed, xp[i], yp[j], zp[k]);
        double a2 = a * a;
        value += a2 * a2 * (g.x * dx[i] + g.y * dy[j] + g.z * dz[k]);
      }
    }
  }
  return value;
}

}  // namespace

OpenSimplexNoise::OpenSimplexNoise(std::uint64_t seed) : seed_(mix_seed(seed)) {}

double OpenSimplexNoise::eval(double x, double y, double z) const {
  // An orthogonal map that turns the lattice's main diagonal onto an input
  // axis, so the lattice's grid does not show along x, y or z.
  double r = (x + y + z) * (2.0 / 3.0);
  double xr = r - x, yr = r - y, zr = r - z;
  double value = cubic_lattice(seed_, xr, yr, zr) +
                 cubic_lattice(seed_ ^ SECOND_LATTICE, xr + 0.5, yr + 0.5, zr + 0.5);
  return value * NORMALISATION;
}

}  // namespace veltrane

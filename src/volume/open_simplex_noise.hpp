#pragma once

#include <cstdint>

namespace veltrane {

// Seeded 3D OpenSimplex noise on the body-centred cubic lattice (two cubic
// lattices offset by half a cell), with a rotated input so that the lattice
// axes do not line up with the caller's axes. Values are centred on 0 and
// scaled to about [-1, 1]; the same seed gives the same values on every run
// and every machine (no table depends on anything but the seed).
class OpenSimplexNoise {
 public:
  explicit OpenSimplexNoise(std::uint64_t seed);

  double eval(double x, double y, double z) const;

 private:
  std::uint64_t seed_;
};

}  // namespace veltrane

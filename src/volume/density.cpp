#include "volume/density.hpp"

#include <tbb/parallel_for.h>

#include <sys/mman.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>

#include "core/fatal.hpp"
#include "volume/volume_box.hpp"

namespace veltrane {
namespace {

// Half the width of the volume's box in world units.
constexpr double HALF_BOX = VOLUME_BOX_EDGE / 2;
// Distance over which the density falls from 1 to 0 outside the radius.
constexpr double FALL_OFF_WIDTH = 10.0;

double unit_coordinate(std::uint32_t i) { return (i * (1.0 / 256.0)) * 2.0 - 1.0; }

double fall_off(double radius, double distance) {
  if (distance < radius) return 1.0;
  return std::max(0.0, ((radius - distance) + FALL_OFF_WIDTH) / FALL_OFF_WIDTH);
}

// 0.75 for m at or below -1 (where the clamp gives exactly 0.75 too), rising
// to 1 at m = 1. Branch-free: the noise's sign is a coin toss per voxel.
double shade(double noise) {
  double m = 4.0 * noise;
  return (std::clamp(m, -1.0, 1.0) + 1.0) * 0.5 * 0.25 + 0.75;
}

}  // namespace

float voxel_density(const OpenSimplexNoise& noise, double radius, double scale,
                    std::uint32_t x, std::uint32_t y, std::uint32_t z) {
  double ux = unit_coordinate(x), uy = unit_coordinate(y), uz = unit_coordinate(z);
  double distance = std::sqrt(ux * ux + (uy * uy + uz * uz)) * HALF_BOX;
  double f = fall_off(radius, distance);
  // The shade is finite and positive, so outside the ball the product is 0
  // whatever the noise says: skipping it there changes no value.
  if (f == 0.0) return 0.0f;
  double n = noise.eval(scale * z, scale * y, scale * x);
  return static_cast<float>(f * shade(n));
}

// 64 MiB of fresh memory faults in 16,384 small pages, which cost the fill as
// much as a third of its single-core time; aligned to and advised as huge
// pages it takes 32 faults.
constexpr std::size_t HUGE_PAGE = std::size_t{2} << 20;
static_assert(VOLUME_VOXELS * sizeof(float) % HUGE_PAGE == 0);

DensityData::DensityData() {
  constexpr std::size_t BYTES = VOLUME_VOXELS * sizeof(float);
  void* memory = std::aligned_alloc(HUGE_PAGE, BYTES);
  if (memory == nullptr) throw std::bad_alloc();
  madvise(memory, BYTES, MADV_HUGEPAGE);  // a hint: without it the fill is only slower
  values_.reset(static_cast<float*>(memory));
}

void DensityData::Free::operator()(float* values) const { std::free(values); }

float DensityData::at(std::uint32_t x, std::uint32_t y, std::uint32_t z) const {
  ensure(x < VOLUME_DIMENSION && y < VOLUME_DIMENSION && z < VOLUME_DIMENSION,
         "voxel index outside the density volume");
  return values_[z * VOLUME_SLICE_VOXELS + y * VOLUME_DIMENSION + x];
}

void fill_volume_slice(DensityData& data, const OpenSimplexNoise& noise, double radius,
                       double scale, std::uint32_t z) {
  ensure(z < VOLUME_DIMENSION, "depth slice outside the density volume");
  std::span<float> slice = data.values().subspan(z * VOLUME_SLICE_VOXELS, VOLUME_SLICE_VOXELS);
  for (std::uint32_t y = 0; y < VOLUME_DIMENSION; ++y)
    for (std::uint32_t x = 0; x < VOLUME_DIMENSION; ++x)
      slice[y * VOLUME_DIMENSION + x] = voxel_density(noise, radius, scale, x, y, z);
}

DensityData fill_volume(const OpenSimplexNoise& noise, double radius, double scale) {
  DensityData data;
  tbb::parallel_for(std::uint32_t{0}, VOLUME_DIMENSION, [&](std::uint32_t z) {
    fill_volume_slice(data, noise, radius, scale, z);
  });
  return data;
}

}  // namespace veltrane

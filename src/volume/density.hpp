#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "volume/open_simplex_noise.hpp"

namespace veltrane {

// Voxels along each axis of the density volume.
inline constexpr std::uint32_t VOLUME_DIMENSION = 256;
inline constexpr std::size_t VOLUME_SLICE_VOXELS = std::size_t{VOLUME_DIMENSION} * VOLUME_DIMENSION;
inline constexpr std::size_t VOLUME_VOXELS = VOLUME_SLICE_VOXELS * VOLUME_DIMENSION;

// The demo's cloud: full density inside this radius (world units), and the
// noise sampled at the voxel indices times this scale.
inline constexpr std::uint64_t VOLUME_NOISE_SEED = 1;
inline constexpr double VOLUME_RADIUS = 51.0;
inline constexpr double VOLUME_NOISE_SCALE = 4.4;

// The density of voxel (x, y, z): a ball around the volume's centre whose
// fall-off reaches 0 ten units outside `radius`, shaded by the noise between
// 0.75 and 1. Computed in double precision; the result lies in [0, 1].
float voxel_density(const OpenSimplexNoise& noise, double radius, double scale,
                    std::uint32_t x, std::uint32_t y, std::uint32_t z);

// 256^3 densities, x fastest: voxel (x, y, z) at z * 65536 + y * 256 + x. The
// storage is left uninitialised; the fill writes every element once.
class DensityData {
 public:
  DensityData();

  std::span<float> values() { return {values_.get(), VOLUME_VOXELS}; }
  std::span<const float> values() const { return {values_.get(), VOLUME_VOXELS}; }
  float at(std::uint32_t x, std::uint32_t y, std::uint32_t z) const;

 private:
  struct Free {
    void operator()(float* values) const;
  };
  std::unique_ptr<float[], Free> values_;
};

// Writes the 65,536 voxels of depth slice z (y outer, x inner).
void fill_volume_slice(DensityData& data, const OpenSimplexNoise& noise, double radius,
                       double scale, std::uint32_t z);

// Allocates the volume and fills its slices in parallel (the calling thread
// waits for all of them). The result does not depend on the number of
// threads or the order in which slices are computed.
DensityData fill_volume(const OpenSimplexNoise& noise, double radius, double scale);

}  // namespace veltrane

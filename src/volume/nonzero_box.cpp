/*
 * Finds where a cube of densities is non-zero. Depth slices are scanned in parallel, each task
 * keeping inclusive texel bounds that the reduction then joins. The bounds become a NonzeroBox of
 * texture coordinates, widened by two texels on each side.
 */
#include "volume/nonzero_box.hpp"

#include <tbb/blocked_range.h>
#include <tbb/parallel_reduce.h>

#include <algorithm>

#include <glm/common.hpp>

#include "core/fatal.hpp"

namespace veltrane {

namespace {

// Inclusive texel index bounds; `any` false while no non-zero texel is seen.
struct TexelBounds {
  glm::uvec3 min{0};
  glm::uvec3 max{0};
  bool any = false;

  void add(const glm::uvec3& texel) {
    // The first texel sets both corners; without the `any` test, the zero-initialised min would
    // stay 0.
    min = any ? glm::min(min, texel) : texel;
    max = any ? glm::max(max, texel) : texel;
    any = true;
  }
  void join(const TexelBounds& other) {
    if (!other.any) return;
    // A box's two corners span every texel it saw, so adding them covers it.
    add(other.min);
    add(other.max);
  }
};

}  // namespace

NonzeroBox nonzero_box(std::span<const float> values, std::uint32_t dimension) {
  const std::size_t slice = std::size_t{dimension} * dimension;
  ensure(dimension > 0 && values.size() == slice * dimension, "density values do not fill the cube");

  const TexelBounds bounds = tbb::parallel_reduce(
      tbb::blocked_range<std::uint32_t>(0, dimension), TexelBounds{},
      [&](const tbb::blocked_range<std::uint32_t>& slices, TexelBounds found) {
        for (std::uint32_t z = slices.begin(); z != slices.end(); ++z)
          for (std::uint32_t y = 0; y < dimension; ++y) {
            const float* row = values.data() + z * slice + std::size_t{y} * dimension;
            // Only a row's first and last non-zero texels can move its x bounds. The reverse
            // search ends at `first`, which is non-zero, so it always finds one.
            const auto first = std::find_if(row, row + dimension, [](float v) { return v != 0.0f; });
            if (first == row + dimension) continue;
            const auto last = std::find_if(std::make_reverse_iterator(row + dimension),
                                           std::make_reverse_iterator(first + 1),
                                           [](float v) { return v != 0.0f; });
            found.add({static_cast<std::uint32_t>(first - row), y, z});
            found.add({static_cast<std::uint32_t>(last.base() - 1 - row), y, z});
          }
        return found;
      },
      [](TexelBounds a, const TexelBounds& b) {
        a.join(b);
        return a;
      });

  // No non-zero value: min 1 above max 0 makes the box empty.
  if (!bounds.any) return NonzeroBox{glm::vec3(1.0f), glm::vec3(0.0f)};
  // Texel i's centre lies at (i + 0.5) / dimension; a linear sample reads the
  // texels whose centres are less than one texel away on every axis.
  const float size = static_cast<float>(dimension);
  // For dimension 256 and x bounds 10 to 20, the box runs from (10 + 0.5 - 2) / 256 = 8.5/256 to
  // (20 + 0.5 + 2) / 256 = 22.5/256.
  return NonzeroBox{(glm::vec3(bounds.min) + 0.5f - 2.0f) / size, (glm::vec3(bounds.max) + 0.5f + 2.0f) / size};
}

}  // namespace veltrane

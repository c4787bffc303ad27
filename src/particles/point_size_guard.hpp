#pragma once

#include <optional>

namespace veltrane::particles {

// Sets the OpenGL point size for one draw and puts the previous size back when
// it ends. Constructed without a size, it does nothing (billboard drawing).
class PointSizeGuard {
 public:
  PointSizeGuard() = default;
  // Reads the current size; changes it only when it differs from `size`.
  explicit PointSizeGuard(float size);
  PointSizeGuard(const PointSizeGuard&) = delete;
  PointSizeGuard& operator=(const PointSizeGuard&) = delete;
  ~PointSizeGuard();

 private:
  std::optional<float> restore_;
};

}  // namespace veltrane::particles

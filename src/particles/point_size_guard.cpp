#include "particles/point_size_guard.hpp"

#include "gl/gl.hpp"

namespace veltrane::particles {

PointSizeGuard::PointSizeGuard(float size) {
  GLfloat current = 0.0f;
  glGetFloatv(GL_POINT_SIZE, &current);
  if (current == size) return;  // NaN on either side counts as different
  glPointSize(size);
  restore_ = current;
}

PointSizeGuard::~PointSizeGuard() {
  if (restore_) glPointSize(*restore_);
}

}  // namespace veltrane::particles

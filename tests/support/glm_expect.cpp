/*
 * Checks each component of a GLM vector or matrix against its expected value within a tolerance,
 * one EXPECT_NEAR per component.
 */
#include "support/glm_expect.hpp"

#include <gtest/gtest.h>

namespace veltrane::testing {

void expect_near(const glm::vec3& actual, const glm::vec3& expected, float tolerance) {
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(actual[i], expected[i], tolerance) << "component " << i;
}

void expect_near(const glm::mat4& actual, const glm::mat4& expected, float tolerance) {
  // GLM indexes column first, so [c][r] is column c, row r.
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) EXPECT_NEAR(actual[c][r], expected[c][r], tolerance) << "column " << c << " row " << r;
}

}  // namespace veltrane::testing

#pragma once

// EXPECT_NEAR for each component of a GLM vector or matrix; a failure names
// the component.

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

namespace veltrane::testing {

void expect_near(const glm::vec3& actual, const glm::vec3& expected, float tolerance = 1e-5f);
void expect_near(const glm::mat4& actual, const glm::mat4& expected, float tolerance = 1e-5f);

}  // namespace veltrane::testing

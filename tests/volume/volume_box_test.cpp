#include "volume/volume_box.hpp"

#include <gtest/gtest.h>

namespace veltrane {
namespace {

// The box the ray-cast and bounding-box passes draw stands at these
// single-precision values with this size; the scene generator takes the same
// constants in double precision for Mars and the volume's bounds.
TEST(VolumeBox, StandsAtItsPlaceWithItsSize) {
  EXPECT_EQ(glm::vec3(VOLUME_CENTRE), glm::vec3(-258.391f, 4.56341f, -5.81955f));
  EXPECT_EQ(VOLUME_BOX_SIZE, glm::vec3(110.0f, 110.0f, 110.0f));
}

}  // namespace
}  // namespace veltrane

#include "main/frame_shots.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace veltrane {
namespace {

TEST(FrameShots, MomentsAreAscendingSecondsOrNoneAtAll) {
  EXPECT_EQ(parse_moments("1,14,56"), (std::vector<double>{1, 14, 56}));
  EXPECT_EQ(parse_moments("56,0.5,14"), (std::vector<double>{0.5, 14, 56}));
  for (const std::string bad : {"", "1,,2", "a", "1,b", "-1", "3,nan", "2 "})
    EXPECT_TRUE(parse_moments(bad).empty()) << bad;
}

}  // namespace
}  // namespace veltrane

/*
 * Tests nonzero_box on an 8³ cube. It checks the bounds of chosen sets of non-zero texels, widened
 * past their centres, and that a cube of zeros or negative zeros is empty. Negative and NaN values
 * count as non-zero, the unbounded box stretches to infinity on both sides, and a value count that
 * does not fill the cube throws.
 */
#include "volume/nonzero_box.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace veltrane {
namespace {

constexpr std::uint32_t N = 8;

std::vector<float> cube_with(const std::vector<glm::uvec3>& texels, float value = 0.5f) {
  std::vector<float> values(N * N * N, 0.0f);
  // x varies fastest, then y, then z.
  for (const auto& t : texels) values[(t.z * N + t.y) * N + t.x] = value;
  return values;
}

struct BoxCase {
  const char* name;
  std::vector<glm::uvec3> texels;
  glm::uvec3 min, max;  // texel bounds of the non-zero values
};

void PrintTo(const BoxCase& c, std::ostream* os) { *os << c.name; }

class NonzeroBoxCaseTest : public ::testing::TestWithParam<BoxCase> {};

// The box reaches two texels past the centres of the outermost non-zero
// texels on every side: one for the linear filter, one for rounding.
TEST_P(NonzeroBoxCaseTest, SpansTheNonzeroTexelsWidenedByTwoTexels) {
  const BoxCase& c = GetParam();
  const NonzeroBox box = nonzero_box(cube_with(c.texels, 0.25f), N);
  EXPECT_FALSE(box.empty());
  for (int axis = 0; axis < 3; ++axis) {
    // For the single texel at 3: the minimum is (3 − 1.5)/8 = 0.1875 and the maximum is (3 +
    // 2.5)/8 = 0.6875, two texels either side of its centre at 3.5.
    EXPECT_FLOAT_EQ(box.min[axis], (static_cast<float>(c.min[axis]) - 1.5f) / N) << "axis " << axis;
    EXPECT_FLOAT_EQ(box.max[axis], (static_cast<float>(c.max[axis]) + 2.5f) / N) << "axis " << axis;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Densities, NonzeroBoxCaseTest,
    ::testing::Values(BoxCase{"one_texel", {{3, 4, 5}}, {3, 4, 5}, {3, 4, 5}},
                      BoxCase{"two_opposite_corners", {{0, 7, 0}, {7, 0, 7}}, {0, 0, 0}, {7, 7, 7}},
                      // Each row's first and last non-zero texel count, in
                      // rows of different slices.
                      BoxCase{"spread_over_rows", {{2, 1, 6}, {5, 1, 6}, {1, 3, 2}, {6, 6, 4}}, {1, 1, 2}, {6, 6, 6}}),
    [](const ::testing::TestParamInfo<BoxCase>& info) { return std::string(info.param.name); });

TEST(NonzeroBoxTest, AllZeroIsEmptyAndNegativeOrNanValuesCount) {
  EXPECT_TRUE(nonzero_box(std::vector<float>(N * N * N, 0.0f), N).empty());
  // -0.0 compares equal to 0, so it counts as zero.
  EXPECT_TRUE(nonzero_box(std::vector<float>(N * N * N, -0.0f), N).empty());
  for (float value : {-1.0f, std::nanf("")}) {
    const NonzeroBox box = nonzero_box(cube_with({{4, 4, 4}}, value), N);
    EXPECT_FALSE(box.empty()) << value;
    // The texel at x = 4 gives a minimum of (4 − 1.5)/8 = 2.5/8.
    EXPECT_FLOAT_EQ(box.min.x, 2.5f / N) << value;
  }
}

TEST(NonzeroBoxTest, UnboundedHoldsEveryPoint) {
  const NonzeroBox box = NonzeroBox::unbounded();
  EXPECT_FALSE(box.empty());
  EXPECT_TRUE(std::isinf(box.min.x) && box.min.x < 0.0f);
  EXPECT_TRUE(std::isinf(box.max.z) && box.max.z > 0.0f);
}

TEST(NonzeroBoxTest, ValuesThatDoNotFillTheCubeAreRefused) {
  // One value short of 8³.
  EXPECT_ANY_THROW(nonzero_box(std::vector<float>(N * N * N - 1, 0.0f), N));
}

}  // namespace
}  // namespace veltrane

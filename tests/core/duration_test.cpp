/*
 * Tests Duration, which holds whole seconds and nanoseconds: carrying and borrowing between the
 * two parts, subtraction that stops at zero, time elapsed between steady_clock instants, and
 * conversion to float seconds.
 */
#include "core/duration.hpp"

#include <gtest/gtest.h>

namespace veltrane {
namespace {

TEST(Duration, FixedStepIsASixtiethTruncated) {
  // 1e9 / 60 = 16,666,666.67 ns, truncated to 16,666,666.
  EXPECT_EQ(FIXED_TIME_STEP, (Duration{0, 16'666'666}));
}

TEST(Duration, AdditionCarriesIntoSeconds) {
  EXPECT_EQ((Duration{1, 999'999'999} + Duration{0, 1}), (Duration{2, 0}));
  EXPECT_EQ((Duration{0, 600'000'000} + Duration{0, 600'000'000}), (Duration{1, 200'000'000}));
}

TEST(Duration, SubtractionBorrowsAndSaturatesAtZero) {
  EXPECT_EQ((Duration{2, 0}.saturating_sub(Duration{0, 1})), (Duration{1, 999'999'999}));
  EXPECT_EQ((Duration{0, 5}.saturating_sub(Duration{1, 0})), (Duration{}));
}

TEST(Duration, InstantsInReverseGiveZero) {
  const auto a = std::chrono::steady_clock::now();
  const auto b = a + std::chrono::milliseconds(3);
  EXPECT_EQ(elapsed_between(a, b), Duration::from_nanos(3'000'000));
  EXPECT_EQ(elapsed_between(b, a), Duration{});
}

TEST(Duration, SecondsAsFloatAddsTheTwoPartsSeparately) {
  const Duration d{33, 500'000'000};
  EXPECT_EQ(d.as_secs_f32(), 33.0f + 0.5f);
  // 16,777,217 is 2^24 + 1, which a float cannot hold exactly. The expected value repeats the same
  // two separate float conversions rather than rounding one combined value.
  const Duration big{16'777'217, 1};
  EXPECT_EQ(big.as_secs_f32(), static_cast<float>(16'777'217ull) + 1e-9f);
}

}  // namespace
}  // namespace veltrane

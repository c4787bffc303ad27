#include "scene/animator.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

namespace veltrane {
namespace {

PositionAnimator position_channel(std::vector<float> times, std::vector<glm::vec3> values) {
  PositionAnimator a;
  a.in_buffer = std::move(times);
  a.out_buffer = std::move(values);
  a.min_time = a.in_buffer.front();
  a.max_time = a.in_buffer.back();
  return a;
}

void expect_vec3(glm::vec3 actual, glm::vec3 expected) {
  EXPECT_FLOAT_EQ(actual.x, expected.x);
  EXPECT_FLOAT_EQ(actual.y, expected.y);
  EXPECT_FLOAT_EQ(actual.z, expected.z);
}

TEST(Animator, InterpolatesLinearlyBetweenBracketingKeys) {
  auto a = position_channel({0, 1}, {{0, 0, 0}, {2, 4, 6}});
  a.time = 0.5f;
  expect_vec3(a.current_value(), {1, 2, 3});
  a.time = 1.0f;
  expect_vec3(a.current_value(), {2, 4, 6});
  a.time = 0.0f;
  expect_vec3(a.current_value(), {0, 0, 0});
}

TEST(Animator, PlaysOnceAndHoldsTheLastKey) {
  auto a = position_channel({0, 1, 2}, {{0, 0, 0}, {1, 0, 0}, {5, 0, 0}});
  for (int step = 0; step < 200; ++step) a.advance(0.016666666f);
  EXPECT_FLOAT_EQ(a.time, 2.0f);
  expect_vec3(a.current_value(), {5, 0, 0});
  a.advance(1.0f);
  EXPECT_FLOAT_EQ(a.time, 2.0f);
  expect_vec3(a.current_value(), {5, 0, 0});
}

TEST(Animator, SingleKeyYieldsItsValueAtEveryTime) {
  auto a = position_channel({0.5f}, {{7, 8, 9}});
  for (float t : {0.0f, 0.5f, 3.0f}) {
    a.time = t;
    expect_vec3(a.current_value(), {7, 8, 9});
  }
}

TEST(Animator, BeforeTheFirstKeyYieldsTheLastValue) {
  auto a = position_channel({2, 3}, {{1, 1, 1}, {3, 3, 3}});
  a.time = 1.0f;
  expect_vec3(a.current_value(), {3, 3, 3});
  a.time = 2.5f;
  expect_vec3(a.current_value(), {2, 2, 2});
}

TEST(Animator, EqualNeighbouringKeyTimesGiveAFiniteValue) {
  auto a = position_channel({1, 1}, {{1, 1, 1}, {3, 3, 3}});
  a.time = 1.0f;
  expect_vec3(a.current_value(), {1, 1, 1});
}

TEST(Animator, RotationTakesTheShorterArcAndStaysUnitLength) {
  RotationAnimator a;
  a.in_buffer = {0, 1};
  // w, x, y, z constructor: (0,0,0,1) and (0,0,1,0) stored x, y, z, w.
  a.out_buffer = {glm::quat(1, 0, 0, 0), glm::quat(0, 0, 0, 1)};
  a.max_time = 1;
  a.time = 0.5f;
  auto q = a.current_value();
  EXPECT_FLOAT_EQ(q.x, 0.0f);
  EXPECT_FLOAT_EQ(q.y, 0.0f);
  EXPECT_FLOAT_EQ(q.z, 0.70710677f);
  EXPECT_FLOAT_EQ(q.w, 0.70710677f);

  // A second key of negative dot product with the first is negated, so the
  // path stays on the shorter arc (towards +z here).
  a.out_buffer = {glm::quat(1, 0, 0, 0), glm::quat(-0.70710677f, 0, 0, -0.70710677f)};
  for (float t : {0.1f, 0.5f, 0.9f}) {
    a.time = t;
    q = a.current_value();
    EXPECT_GT(q.w, 0.0f) << t;
    EXPECT_GT(q.z, 0.0f) << t;
    EXPECT_NEAR(std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w), 1.0f, 1e-6f);
  }
}

// One channel sampled at one time, with the value worked out by hand.
struct SampleCase {
  std::string name;
  Interpolation interpolation;
  std::vector<float> times;
  std::vector<glm::vec3> outputs;
  float time;
  glm::vec3 expected;
  friend void PrintTo(const SampleCase& c, std::ostream* out) { *out << c.name; }
};

class AnimatorSamples : public ::testing::TestWithParam<SampleCase> {};

TEST_P(AnimatorSamples, TakeTheValueOfTheirMode) {
  const auto& c = GetParam();
  auto a = position_channel(c.times, c.outputs);
  a.interpolation = c.interpolation;
  a.time = c.time;
  expect_vec3(a.current_value(), c.expected);
}

const std::vector<float> STEP_TIMES = {1, 2, 4};
const std::vector<glm::vec3> STEP_VALUES = {{1, 1, 1}, {2, 2, 2}, {5, 5, 5}};

// Keys at 0.5, 1 and 3, each stored as (in-tangent, value, out-tangent). The
// tangents are per second: over the interval of 2 between the last two keys
// the spline leaves (2, 0, 0) with tangent 2 x (1, 0, -1) and reaches
// (1, 2, 4) with tangent 2 x (0, 3, 1). The first key's in-tangent (the first
// 9s) and the last key's out-tangent (the 7s) lie outside every interval and
// must never show; the first key's out-tangent (the second 9s) shapes the
// first interval.
const std::vector<float> SPLINE_TIMES = {0.5f, 1, 3};
const std::vector<glm::vec3> SPLINE_OUTPUTS = {{9, 9, 9}, {5, 5, 5}, {9, 9, 9},  {8, 8, 8},
                                               {2, 0, 0}, {1, 0, -1}, {0, 3, 1}, {1, 2, 4},
                                               {7, 7, 7}};

INSTANTIATE_TEST_SUITE_P(
    Modes, AnimatorSamples,
    ::testing::Values(
        SampleCase{"LinearAtAKey", Interpolation::Linear, STEP_TIMES, STEP_VALUES, 2, {2, 2, 2}},
        SampleCase{"LinearBetweenKeys", Interpolation::Linear, STEP_TIMES, STEP_VALUES, 3, {3.5f, 3.5f, 3.5f}},
        SampleCase{"LinearAfterTheLastKey", Interpolation::Linear, STEP_TIMES, STEP_VALUES, 6, {5, 5, 5}},
        SampleCase{"StepBeforeTheFirstKey", Interpolation::Step, STEP_TIMES, STEP_VALUES, 0.5f, {1, 1, 1}},
        SampleCase{"StepAtTheFirstKey", Interpolation::Step, STEP_TIMES, STEP_VALUES, 1, {1, 1, 1}},
        SampleCase{"StepJustBeforeTheSecondKey", Interpolation::Step, STEP_TIMES, STEP_VALUES, 1.9f, {1, 1, 1}},
        SampleCase{"StepAtTheSecondKey", Interpolation::Step, STEP_TIMES, STEP_VALUES, 2, {2, 2, 2}},
        SampleCase{"StepBetweenTheLastKeys", Interpolation::Step, STEP_TIMES, STEP_VALUES, 3.5f, {2, 2, 2}},
        SampleCase{"StepAtTheLastKey", Interpolation::Step, STEP_TIMES, STEP_VALUES, 4, {5, 5, 5}},
        SampleCase{"StepAfterTheLastKey", Interpolation::Step, STEP_TIMES, STEP_VALUES, 9, {5, 5, 5}},
        SampleCase{"SplineBeforeTheFirstKey", Interpolation::CubicSpline, SPLINE_TIMES, SPLINE_OUTPUTS, 0,
                   {5, 5, 5}},
        SampleCase{"SplineAtTheFirstKey", Interpolation::CubicSpline, SPLINE_TIMES, SPLINE_OUTPUTS, 0.5f,
                   {5, 5, 5}},
        // Interval 0.5: 0.5 x 5 + 0.125 x 0.5 x 9 + 0.5 x 2 - 0.125 x 0.5 x 8.
        SampleCase{"SplineMidwayInTheFirstInterval", Interpolation::CubicSpline, SPLINE_TIMES, SPLINE_OUTPUTS,
                   0.75f, {3.5625f, 2.5625f, 2.5625f}},
        SampleCase{"SplineAtAMiddleKey", Interpolation::CubicSpline, SPLINE_TIMES, SPLINE_OUTPUTS, 1, {2, 0, 0}},
        // A quarter in: Hermite weights 0.84375, 0.140625, 0.15625, -0.046875.
        SampleCase{"SplineAQuarterIntoTheLastInterval", Interpolation::CubicSpline, SPLINE_TIMES, SPLINE_OUTPUTS,
                   1.5f, {2.125f, 0.03125f, 0.25f}},
        // Midway: weights 0.5, 0.125, 0.5, -0.125.
        SampleCase{"SplineMidwayInTheLastInterval", Interpolation::CubicSpline, SPLINE_TIMES, SPLINE_OUTPUTS, 2,
                   {1.75f, 0.25f, 1.5f}},
        SampleCase{"SplineAtTheLastKey", Interpolation::CubicSpline, SPLINE_TIMES, SPLINE_OUTPUTS, 3, {1, 2, 4}},
        SampleCase{"SplineAfterTheLastKey", Interpolation::CubicSpline, SPLINE_TIMES, SPLINE_OUTPUTS, 8,
                   {1, 2, 4}}),
    [](const auto& info) { return info.param.name; });

TEST(Animator, SplineRotationsAreRenormalisedAndHoldTheirEndValues) {
  RotationAnimator a;
  a.interpolation = Interpolation::CubicSpline;
  a.in_buffer = {1, 2};
  // (0, 0, 0, 1) to (0, 0, 1, 0) stored x, y, z, w; tangents zero inside the
  // interval, large outside it.
  const glm::quat zero(0, 0, 0, 0);
  const glm::quat wild(5, 5, 5, 5);
  a.out_buffer = {wild, glm::quat(1, 0, 0, 0), zero, zero, glm::quat(0, 0, 0, 1), wild};
  a.max_time = 2;
  // Midway the spline gives (0, 0, 0.5, 0.5); a quarter in (0, 0, 0.15625,
  // 0.84375), the Hermite weights of the two values.
  const float quarter = std::sqrt(0.15625f * 0.15625f + 0.84375f * 0.84375f);
  struct Sample {
    float time;
    glm::quat expected;  // w, x, y, z
  };
  for (const Sample& s : {Sample{0.0f, glm::quat(1, 0, 0, 0)}, Sample{1.0f, glm::quat(1, 0, 0, 0)},
                          Sample{1.25f, glm::quat(0.84375f / quarter, 0, 0, 0.15625f / quarter)},
                          Sample{1.5f, glm::quat(0.70710677f, 0, 0, 0.70710677f)},
                          Sample{2.0f, glm::quat(0, 0, 0, 1)}, Sample{3.0f, glm::quat(0, 0, 0, 1)}}) {
    a.time = s.time;
    const auto q = a.current_value();
    EXPECT_NEAR(q.x, s.expected.x, 1e-6f) << s.time;
    EXPECT_NEAR(q.y, s.expected.y, 1e-6f) << s.time;
    EXPECT_NEAR(q.z, s.expected.z, 1e-6f) << s.time;
    EXPECT_NEAR(q.w, s.expected.w, 1e-6f) << s.time;
  }
}

TEST(Animator, StepRotationsHoldEachKeyUnblended) {
  RotationAnimator a;
  a.interpolation = Interpolation::Step;
  a.in_buffer = {0, 1};
  a.out_buffer = {glm::quat(1, 0, 0, 0), glm::quat(0, 0, 0, 1)};
  a.max_time = 1;
  a.time = 0.99f;
  EXPECT_EQ(a.current_value(), glm::quat(1, 0, 0, 0));
  a.time = 1.0f;
  EXPECT_EQ(a.current_value(), glm::quat(0, 0, 0, 1));
}

TEST(Animator, GltfInterpolationNames) {
  EXPECT_EQ(interpolation_from_gltf("LINEAR"), Interpolation::Linear);
  EXPECT_EQ(interpolation_from_gltf("STEP"), Interpolation::Step);
  EXPECT_EQ(interpolation_from_gltf("CUBICSPLINE"), Interpolation::CubicSpline);
  EXPECT_EQ(interpolation_from_gltf("linear"), std::nullopt);
  EXPECT_EQ(interpolation_from_gltf(""), std::nullopt);
}

TEST(Animator, PositionAndScaleAreDistinctKinds) {
  static_assert(!std::is_same_v<PositionAnimator, ScaleAnimator>);
  static_assert(std::is_same_v<ScaleAnimator::Value, glm::vec3>);
}

}  // namespace
}  // namespace veltrane

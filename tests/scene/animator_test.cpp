#include "scene/animator.hpp"

#include <gtest/gtest.h>

#include <cmath>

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

TEST(Animator, PositionAndScaleAreDistinctKinds) {
  static_assert(!std::is_same_v<PositionAnimator, ScaleAnimator>);
  static_assert(std::is_same_v<ScaleAnimator::Value, glm::vec3>);
}

}  // namespace
}  // namespace veltrane

/*
 * Checks the text that to_string gives for particle options and records: variants print as their
 * variant name with their fields in braces.
 */
#include <gtest/gtest.h>

#include "particles/config.hpp"
#include "particles/emitter.hpp"

namespace veltrane::particles {
namespace {

TEST(DebugText, ChoicesNameTheirVariantAndFields) {
  // A whole float prints without decimals, so 5.0 reads "5".
  EXPECT_EQ(to_string(ParticleRendering{PointRendering{5.0f}}), "Point { size: 5 }");
  // A null texture prints as "None".
  EXPECT_EQ(to_string(ParticleRendering{BillboardRendering{0.5f, nullptr}}), "Billboard { size: 0.5, texture: None }");
  EXPECT_EQ(to_string(EmitterSource{SphereSource{2.0f}}), "Sphere { radius: 2 }");
  EXPECT_EQ(to_string(EmitterSource{ConeSource{{0.0f, -1.0f, 0.0f}, 2.0f, 2.4f, 0.0f, 2.0f}}),
            "Cone { direction: [0, -1, 0], source_radius: 2, target_radius: 2.4, min_distance: 0, max_distance: 2 }");
}

TEST(DebugText, RecordsListTheirFieldsInOrder) {
  EXPECT_EQ(to_string(ParticleConfig{}),
            "ParticleConfig { can_collide: false, rendering: Point { size: 5 }, color_over_lifetime: None }");
  // Aggregate order: position, source, three ranges, initial velocity, rate, burst; the ranges
  // print as "a..b".
  const Emitter emitter{{1, 2, 3}, SphereSource{1}, {1, 2}, {3, 4}, {5, 6}, {7, 8, 9}, 10, 11};
  EXPECT_EQ(to_string(emitter),
            "Emitter { position: [1, 2, 3], source: Sphere { radius: 1 }, velocity_scale: 1..2, "
            "acceleration_scale: 3..4, lifetime: 5..6, initial_velocity: [7, 8, 9], emit_rate: 10, burst: 11 }");
}

}  // namespace
}  // namespace veltrane::particles

/*
 * Mirrors the lighting shader's three light structures as uniform groups. Each struct holds one
 * typed uniform per GLSL member and lists them in members() with the scene-light field that fills
 * each one and its GLSL suffix. From that list, UniformGroup loads them under a base name, fills
 * their caches from a light record and uploads them.
 */
#pragma once

#include <string_view>
#include <tuple>

#include "scene/light.hpp"
#include "shader/primitive_uniform.hpp"
#include "shader/uniform_group.hpp"

namespace veltrane {

// The members of the lighting shader's DirectionalLight, PointLight and
// SpotLight structures, in GLSL order.

struct DirectionalLightUniformImpl : UniformGroup<DirectionalLightUniformImpl, DirectionalLight> {
  static constexpr std::string_view TYPE_NAME = "DirectionalLightUniformImpl";
  Vec3Uniform direction;
  Vec3Uniform intensity;

  // group_member deduces one value type from both member pointers, so a light field whose type
  // differs from its uniform's stops the build.
  static constexpr auto members() {
    using G = DirectionalLightUniformImpl;
    using R = DirectionalLight;
    return std::tuple{group_member(&G::direction, &R::direction, "direction", ".direction"),
                      group_member(&G::intensity, &R::intensity, "intensity", ".intensity")};
  }
};

struct PointLightUniformImpl : UniformGroup<PointLightUniformImpl, PointLight> {
  static constexpr std::string_view TYPE_NAME = "PointLightUniformImpl";
  Vec3Uniform position;
  Vec3Uniform intensity;

  static constexpr auto members() {
    using G = PointLightUniformImpl;
    using R = PointLight;
    return std::tuple{group_member(&G::position, &R::position, "position", ".position"),
                      group_member(&G::intensity, &R::intensity, "intensity", ".intensity")};
  }
};

struct SpotLightUniformImpl : UniformGroup<SpotLightUniformImpl, SpotLight> {
  static constexpr std::string_view TYPE_NAME = "SpotLightUniformImpl";
  Vec3Uniform position;
  Vec3Uniform direction;
  Vec3Uniform intensity;
  FloatUniform outer_angle;
  FloatUniform inner_angle;

  static constexpr auto members() {
    using G = SpotLightUniformImpl;
    using R = SpotLight;
    // The C++ names outer_angle and inner_angle map to ".outerAngle" and ".innerAngle". A load
    // with base "spotLights[2]" asks for "spotLights[2].position" first and stops at the first
    // name the program does not report.
    return std::tuple{group_member(&G::position, &R::position, "position", ".position"),
                      group_member(&G::direction, &R::direction, "direction", ".direction"),
                      group_member(&G::intensity, &R::intensity, "intensity", ".intensity"),
                      group_member(&G::outer_angle, &R::outer_angle, "outer_angle", ".outerAngle"),
                      group_member(&G::inner_angle, &R::inner_angle, "inner_angle", ".innerAngle")};
  }
};

}  // namespace veltrane

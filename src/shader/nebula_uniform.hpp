/*
 * Mirrors the stars2 shader's Nebula structure as a uniform group. Its five typed uniforms are
 * listed in members() with their Nebula fields and GLSL suffixes. From that list, UniformGroup
 * looks them up under a base name and uploads a whole Nebula record in one set.
 */
#pragma once

#include <string_view>
#include <tuple>

#include "render/stars2/nebula.hpp"
#include "shader/primitive_uniform.hpp"
#include "shader/uniform_group.hpp"

namespace veltrane {

// The members of the "stars2" shader's Nebula structure, in GLSL order.
struct NebulaUniformImpl : UniformGroup<NebulaUniformImpl, Nebula> {
  static constexpr std::string_view TYPE_NAME = "NebulaUniformImpl";
  Vec3Uniform color;
  Vec3Uniform offset;
  FloatUniform scale;
  FloatUniform intensity;
  FloatUniform falloff;

  static constexpr auto members() {
    using G = NebulaUniformImpl;
    using R = Nebula;
    // Tuple order sets both lookup and upload order, and the first name the program lacks ends a
    // load.
    return std::tuple{group_member(&G::color, &R::color, "color", ".color"),
                      group_member(&G::offset, &R::offset, "offset", ".offset"),
                      group_member(&G::scale, &R::scale, "scale", ".scale"),
                      group_member(&G::intensity, &R::intensity, "intensity", ".intensity"),
                      group_member(&G::falloff, &R::falloff, "falloff", ".falloff")};
  }
};

}  // namespace veltrane

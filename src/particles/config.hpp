#pragma once

#include <memory>
#include <string>
#include <variant>

#include "buffer/texture.hpp"

namespace veltrane::particles {

// Particles as OpenGL points of `size` pixels.
struct PointRendering {
  float size = 0.0f;
};

// Particles as quads of half-width `size` in clip units (the half-height is
// `size` times the window's aspect ratio), textured with the sprite if any.
struct BillboardRendering {
  float size = 0.0f;
  std::shared_ptr<Texture> texture;
};

// The variant index is the shader's particle type.
using ParticleRendering = std::variant<PointRendering, BillboardRendering>;

inline constexpr std::uint32_t PARTICLE_TYPE_POINT = 0;
inline constexpr std::uint32_t PARTICLE_TYPE_BILLBOARD = 1;

struct ParticleConfig {
  bool can_collide = false;  // test particles against the scene's G-buffer
  ParticleRendering rendering = PointRendering{5.0f};
  std::shared_ptr<Texture> color_over_lifetime;  // 1D ramp sampled over a particle's life
};

// Debug text forms: "Point { size: 5 }", "Billboard { size: 1, texture: Some(...) }",
// "ParticleConfig { can_collide: ..., rendering: ..., color_over_lifetime: ... }".
std::string to_string(const ParticleRendering& rendering);
std::string to_string(const ParticleConfig& config);

}  // namespace veltrane::particles

/*
 * Formats particle configs as debug text, choosing the form by which rendering alternative the
 * variant holds; missing textures go through optional_text.
 */
#include "particles/config.hpp"

#include <fmt/format.h>

#include "core/value_text.hpp"

namespace veltrane::particles {

std::string to_string(const ParticleRendering& rendering) {
  if (const auto* point = std::get_if<PointRendering>(&rendering)) return fmt::format("Point {{ size: {} }}", point->size);
  // Anything that is not a point is a billboard, because the variant has only these two
  // alternatives.
  const auto& billboard = std::get<BillboardRendering>(rendering);
  return fmt::format("Billboard {{ size: {}, texture: {} }}", billboard.size, optional_text(billboard.texture));
}

std::string to_string(const ParticleConfig& config) {
  return fmt::format("ParticleConfig {{ can_collide: {}, rendering: {}, color_over_lifetime: {} }}",
                     config.can_collide, to_string(config.rendering), optional_text(config.color_over_lifetime));
}

}  // namespace veltrane::particles

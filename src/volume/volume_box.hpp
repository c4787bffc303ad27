#pragma once

#include <glm/vec3.hpp>

namespace veltrane {

// Where the density volume's box stands in the world and how large it is, in
// world units: centred on VOLUME_CENTRE, unrotated, VOLUME_BOX_EDGE a side.
// The scene generator centres Mars and the volume's bounds node here too. Both
// are written in double precision, in which the generator writes the scene
// file; the program takes them as single-precision floats (VOLUME_BOX_SIZE,
// volume_model_matrix), which are the floats of the same decimals.
inline constexpr glm::dvec3 VOLUME_CENTRE{-258.391, 4.56341, -5.81955};
inline constexpr double VOLUME_BOX_EDGE = 110.0;

// The box's size as the volume passes read it.
inline constexpr glm::vec3 VOLUME_BOX_SIZE{static_cast<float>(VOLUME_BOX_EDGE)};

}  // namespace veltrane

#pragma once

#include <vector>

namespace veltrane::scene_gen {

// The demo's scene as .glb bytes: Mars inside the density volume, the
// station with the rocket in its cradle, a moon, the landing site, lights,
// the animated camera and the one animation that plays the show.
std::vector<unsigned char> build_show_glb();

}  // namespace veltrane::scene_gen

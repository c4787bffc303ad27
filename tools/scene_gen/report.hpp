#pragma once

#include <ostream>

namespace veltrane::scene_gen {

// Prints, for moments of the show, where the camera stands relative to the
// rocket, its plume and Mars, and where they fall on screen: a quick check
// of the framing without rendering.
void print_framing_report(std::ostream& out);

}  // namespace veltrane::scene_gen

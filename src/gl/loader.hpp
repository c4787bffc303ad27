#pragma once

// Loading the OpenGL entry points once the context is current, and the limits
// of that context that the program checks its requests against.

#include <optional>
#include <string>
#include <vector>

#include "gl/gl.hpp"

namespace veltrane::gl {

// The OpenGL version whose core profile has every entry point the program calls.
inline constexpr int REQUIRED_VERSION = GLAD_MAKE_VERSION(4, 6);

// Looks every entry point up through `load`, hands over to
// on_entry_points_loaded and queries the limits. A context that gives no
// version or one below 4.6, or a driver that lacks an entry point the program
// calls, is a fatal stop: the first call would otherwise jump through a null
// pointer.
void load_entry_points(GLADloadfunc load);

// Why the version that the loader returned (0 when it found none) cannot run
// the program; none when it can.
std::optional<std::string> version_fault(int loaded_version);

// The entry points that the program's sources call and the loader left null.
std::vector<std::string> missing_entry_points();

struct Limits {
  GLint max_combined_texture_image_units = 0;
  GLint max_texture_size = 0;
};

// The limits queried by the last load_entry_points; a fatal stop before it.
const Limits& limits();

}  // namespace veltrane::gl

#include "gl/gl.hpp"

namespace veltrane::gl {

// The shipped program calls the driver directly and never queries errors.
void on_entry_points_loaded() { gladUninstallGLDebug(); }

}  // namespace veltrane::gl

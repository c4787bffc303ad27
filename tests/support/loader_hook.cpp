#include "gl/gl.hpp"
#include "support/gl_test.hpp"

namespace veltrane::gl {

// The test build keeps glad's wrappers: every call is checked with glGetError
// and may be recorded.
void on_entry_points_loaded() { testing::install_gl_call_hooks(); }

}  // namespace veltrane::gl

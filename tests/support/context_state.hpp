#pragma once

#include <array>

#include "gl/gl.hpp"

namespace veltrane::testing {

// The values of the context's state that the program's passes and the tests
// set and may leave set: the clear values, viewport and scissor, the depth
// test, culling and blending with their functions and masks, the point size
// and the pixel alignments. A GL test puts them back when it ends, so that
// every test starts from the state the one before it found, as in a context
// of its own.
// Object bindings are left out: an object a test binds is its own; deleting
// a frame buffer, vertex array, buffer or texture unbinds it, and a pass uses
// its program before it draws. The values are those of draw buffer 0 and
// viewport 0, set back for all of them: no code sets them one by one.
struct ContextState {
  std::array<GLfloat, 4> clear_color;
  GLdouble clear_depth;
  std::array<GLint, 4> viewport;
  std::array<GLint, 4> scissor_box;
  GLboolean scissor_test;
  GLboolean depth_test;
  GLboolean depth_mask;
  GLint depth_func;
  GLboolean cull_face;
  GLint cull_face_mode;
  GLboolean blend;
  std::array<GLint, 4> blend_func;  // source and destination of colour, then of alpha
  std::array<GLint, 2> blend_equation;  // colour, alpha
  GLfloat point_size;
  GLint pack_alignment;
  GLint unpack_alignment;

  // The state of the current context.
  static ContextState read();
  // Sets the current context's state to these values.
  void apply() const;

  bool operator==(const ContextState&) const = default;
};

}  // namespace veltrane::testing

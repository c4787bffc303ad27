/*
 * Reads the GL values that ContextState holds from the current context and sets them back on it.
 * read queries each field in turn and apply passes each to its setter, turning stored booleans
 * into glEnable or glDisable and casting the integer enums back to GLenum. GlTest pairs them: it
 * reads in SetUp and applies in TearDown, with the test context current for both.
 */
#include "support/context_state.hpp"

namespace veltrane::testing {

namespace {

// The value starts at 0, so a query that writes nothing yields 0.
GLint integer(GLenum name) {
  GLint value = 0;
  glGetIntegerv(name, &value);
  return value;
}

GLboolean boolean(GLenum name) {
  GLboolean value = GL_FALSE;
  glGetBooleanv(name, &value);
  return value;
}

// Only GL_TRUE enables; any other stored value disables the capability.
void enable(GLenum capability, GLboolean on) {
  if (on == GL_TRUE)
    glEnable(capability);
  else
    glDisable(capability);
}

}  // namespace

ContextState ContextState::read() {
  // Value-initialised, so every field starts at zero or false before its query.
  ContextState state{};
  glGetFloatv(GL_COLOR_CLEAR_VALUE, state.clear_color.data());
  glGetDoublev(GL_DEPTH_CLEAR_VALUE, &state.clear_depth);
  glGetIntegerv(GL_VIEWPORT, state.viewport.data());
  glGetIntegerv(GL_SCISSOR_BOX, state.scissor_box.data());
  state.scissor_test = boolean(GL_SCISSOR_TEST);
  state.depth_test = boolean(GL_DEPTH_TEST);
  state.depth_mask = boolean(GL_DEPTH_WRITEMASK);
  state.depth_func = integer(GL_DEPTH_FUNC);
  state.cull_face = boolean(GL_CULL_FACE);
  state.cull_face_mode = integer(GL_CULL_FACE_MODE);
  state.blend = boolean(GL_BLEND);
  // Stored in glBlendFuncSeparate's parameter order (source and destination of colour, then of
  // alpha), so apply passes them back index by index.
  state.blend_func = {integer(GL_BLEND_SRC_RGB), integer(GL_BLEND_DST_RGB), integer(GL_BLEND_SRC_ALPHA),
                      integer(GL_BLEND_DST_ALPHA)};
  state.blend_equation = {integer(GL_BLEND_EQUATION_RGB), integer(GL_BLEND_EQUATION_ALPHA)};
  glGetFloatv(GL_POINT_SIZE, &state.point_size);
  state.pack_alignment = integer(GL_PACK_ALIGNMENT);
  state.unpack_alignment = integer(GL_UNPACK_ALIGNMENT);
  return state;
}

void ContextState::apply() const {
  glClearColor(clear_color[0], clear_color[1], clear_color[2], clear_color[3]);
  glClearDepth(clear_depth);
  glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
  glScissor(scissor_box[0], scissor_box[1], scissor_box[2], scissor_box[3]);
  enable(GL_SCISSOR_TEST, scissor_test);
  enable(GL_DEPTH_TEST, depth_test);
  glDepthMask(depth_mask);
  // glGetIntegerv gives enums as GLint; the cast turns them back into what the setter takes.
  glDepthFunc(static_cast<GLenum>(depth_func));
  enable(GL_CULL_FACE, cull_face);
  // Set even while culling is off, so the mode is put back as well.
  glCullFace(static_cast<GLenum>(cull_face_mode));
  enable(GL_BLEND, blend);
  glBlendFuncSeparate(static_cast<GLenum>(blend_func[0]), static_cast<GLenum>(blend_func[1]),
                      static_cast<GLenum>(blend_func[2]), static_cast<GLenum>(blend_func[3]));
  glBlendEquationSeparate(static_cast<GLenum>(blend_equation[0]), static_cast<GLenum>(blend_equation[1]));
  glPointSize(point_size);
  glPixelStorei(GL_PACK_ALIGNMENT, pack_alignment);
  glPixelStorei(GL_UNPACK_ALIGNMENT, unpack_alignment);
}

}  // namespace veltrane::testing

// A test that makes glUnmapBuffer report lost contents must leave the driver
// as the call left it: the buffer is unmapped all the same, and only the
// calls it picks answer differently.

#include <gtest/gtest.h>

#include "support/gl_test.hpp"

namespace veltrane::testing {
namespace {

class GlBooleanResultTest : public GlTest {};

GLint mapped(GLuint buffer) {
  GLint value = -1;
  glGetNamedBufferParameteriv(buffer, GL_BUFFER_MAPPED, &value);
  return value;
}

TEST_F(GlBooleanResultTest, ReplacesOnlyThePickedAnswersAndTheCallsStillHappen) {
  GLuint buffers[2] = {};
  glGenBuffers(2, buffers);
  const GLenum targets[2] = {GL_ARRAY_BUFFER, GL_COPY_WRITE_BUFFER};
  for (int i = 0; i < 2; ++i) {
    glBindBuffer(targets[i], buffers[i]);
    glBufferData(targets[i], 4, nullptr, GL_DYNAMIC_DRAW);
    ASSERT_NE(glMapBufferRange(targets[i], 0, 4, GL_MAP_WRITE_BIT), nullptr);
  }
  {
    const GlBooleanResult lost("glUnmapBuffer", GL_FALSE,
                               [](const GlCall& call) { return call.args.at(0) == GL_COPY_WRITE_BUFFER; });
    EXPECT_EQ(glUnmapBuffer(GL_ARRAY_BUFFER), GL_TRUE);
    EXPECT_EQ(glUnmapBuffer(GL_COPY_WRITE_BUFFER), GL_FALSE);
    EXPECT_EQ(lost.replaced(), 1);
  }
  EXPECT_EQ(mapped(buffers[0]), GL_FALSE);
  EXPECT_EQ(mapped(buffers[1]), GL_FALSE) << "the driver unmapped the buffer whose answer was replaced";
  ASSERT_NE(glMapBufferRange(GL_COPY_WRITE_BUFFER, 0, 4, GL_MAP_WRITE_BIT), nullptr);
  EXPECT_EQ(glUnmapBuffer(GL_COPY_WRITE_BUFFER), GL_TRUE) << "answers are the driver's again once it is gone";
  glDeleteBuffers(2, buffers);
}

}  // namespace
}  // namespace veltrane::testing

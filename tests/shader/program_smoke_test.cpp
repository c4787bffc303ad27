/*
 * Smoke tests that a vertex and fragment program builds, that typed uniforms start with the values
 * declared in GLSL, that a set value reaches the driver, and that a failed compile names the stage
 * that failed.
 */
#include <gtest/gtest.h>

#include "shader/primitive_uniform.hpp"
#include "shader/program.hpp"
#include "support/gl_test.hpp"

namespace veltrane {
namespace {

using testing::GlTest;

constexpr const char* VERTEX = R"(#version 460 core
uniform mat4 viewProjectMatrix;
void main() { gl_Position = viewProjectMatrix * vec4(0.0, 0.0, 0.0, 1.0); }
)";

constexpr const char* FRAGMENT = R"(#version 460 core
uniform float radius = 4.0;
out vec4 fragColor;
void main() { fragColor = vec4(radius); }
)";

class ProgramSmoke : public GlTest {};

TEST_F(ProgramSmoke, BuildsAndReadsInitialValues) {
  auto program = ShaderProgram::from_vertex_fragment(VERTEX, FRAGMENT);
  ASSERT_TRUE(program) << program.error().report();
  auto radius = program->uniform<float>("radius");
  ASSERT_TRUE(radius);
  // FRAGMENT declares radius with an initialiser of 4.0, while viewProjectMatrix has none and
  // reads back as all zeros.
  EXPECT_EQ(radius->data.data, 4.0f);
  auto matrix = program->uniform<glm::mat4>("viewProjectMatrix");
  ASSERT_TRUE(matrix);
  EXPECT_EQ(matrix->data.data, glm::mat4(0.0f));
  // The program is made current before set, and the value is then read back from the program
  // rather than from the uniform's cached data.
  program->use();
  radius->set(2.5f);
  EXPECT_EQ(read_current_value<float>(*program, radius->data.uniform), 2.5f);
}

TEST_F(ProgramSmoke, CompileFailureCarriesContext) {
  auto program = ShaderProgram::from_vertex_fragment("#version 460 core\nvoid main() { oops }", FRAGMENT);
  ASSERT_FALSE(program);
  // The outermost message is the stage context, and the driver's log lies beneath it.
  EXPECT_EQ(program.error().outermost(), "failed to compile vertex shader");
}

}  // namespace
}  // namespace veltrane

/*
 * Tests how ShaderProgram builds from shader sources. On each compile or link failure, the error
 * chain holds the driver's log innermost under context messages, and every shader and program made
 * is deleted, shaders before the program. On success, shaders are deleted once attached or linked,
 * and the program is deleted on release. Further tests cover the uniform map built at link time:
 * which names it holds, how the name buffer for glGetActiveUniform grows, the debug text, and the
 * GL values of ShaderKind. GlCallRecorder captures GL calls with their arguments, and first_args
 * reduces those calls to object handles.
 */
#include "shader/program.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "shader/shader.hpp"
#include "support/gl_test.hpp"
#include "test_sources.hpp"

namespace veltrane {
namespace {

using namespace test_sources;
using testing::GlCall;
using testing::GlCallRecorder;
using testing::GlTest;

// Declares a function that no stage defines, so it compiles but the link fails.
constexpr const char* UNRESOLVED_COMPUTE = R"(#version 460 core
layout(local_size_x = 1) in;
float missing_helper();
layout(std430, binding = 0) buffer Out { float values[]; };
void main() { values[0] = missing_helper(); }
)";

// Returns the first argument of each call as a GLuint, which is the object handle for
// glShaderSource, glDeleteShader and glDeleteProgram; at() throws on a call with no arguments.
std::vector<GLuint> first_args(const std::vector<GlCall>& calls) {
  std::vector<GLuint> out;
  for (const auto& call : calls) out.push_back(static_cast<GLuint>(call.args.at(0)));
  return out;
}

// The driver's own log for a source that does not compile.
std::string compile_log(GLenum kind, const char* source) {
  // A separate shader is compiled so that the expected log comes from the same driver.
  // GL_INFO_LOG_LENGTH counts the terminating NUL, so the string is cut at the first NUL.
  const GLuint shader = glCreateShader(kind);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint length = 0;
  glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
  std::string log(static_cast<std::size_t>(length), '\0');
  glGetShaderInfoLog(shader, length, nullptr, log.data());
  glDeleteShader(shader);
  return log.substr(0, log.find('\0'));
}

// failing_kind and failing_source let the test recompile the failing stage to get the expected
// innermost message; deleted_shaders indexes the glShaderSource calls in order.
struct BuildFailure {
  const char* label;
  std::function<Result<ShaderProgram>()> build;
  std::vector<std::string> contexts;  // outermost first, above the driver's log
  GLenum failing_kind;                 // 0: a link failure
  const char* failing_source;
  // The shaders deleted, as indices into the shaders in order of compilation.
  std::vector<std::size_t> deleted_shaders;
};

// Makes gtest print a parameter by its label, and name the case by it too.
void PrintTo(const BuildFailure& failure, std::ostream* out) { *out << failure.label; }

class ProgramBuildFailure : public GlTest, public ::testing::WithParamInterface<BuildFailure> {};

TEST_P(ProgramBuildFailure, ReportsTheChainAndDeletesWhatItMade) {
  const BuildFailure& c = GetParam();
  GlCallRecorder recorder;
  // The calls are copied and the recorder cleared before checking, so the GL calls made by
  // compile_log and glIs* below stay out of the recorded sequence.
  auto program = c.build();
  const auto calls = recorder.calls();
  recorder.clear();
  ASSERT_FALSE(program);

  const auto& chain = program.error().chain();
  // The chain is innermost first. Reversing it and dropping its last element, the driver's log,
  // leaves the contexts outermost first. For example, {log, "failed to link shader program"}
  // becomes {"failed to link shader program"}.
  ASSERT_EQ(chain.size(), c.contexts.size() + 1);
  EXPECT_EQ(std::vector<std::string>(chain.rbegin(), chain.rend() - 1), c.contexts);
  // Only compile failures can be reproduced through compile_log; for a link failure, only a
  // non-empty log is required.
  if (c.failing_kind != 0) {
    EXPECT_EQ(chain.front(), compile_log(c.failing_kind, c.failing_source));
  }
  EXPECT_FALSE(chain.front().empty()) << "the driver's log is the innermost message";

  std::vector<GlCall> sources, shader_deletes, program_deletes;
  std::size_t last_shader_delete = 0, program_delete = 0;
  // The loop records the position of the last shader deletion and of the program deletion, so
  // their order can be compared.
  for (std::size_t i = 0; i < calls.size(); ++i) {
    if (calls[i].name == "glShaderSource") sources.push_back(calls[i]);
    if (calls[i].name == "glDeleteShader") shader_deletes.push_back(calls[i]), last_shader_delete = i;
    if (calls[i].name == "glDeleteProgram") program_deletes.push_back(calls[i]), program_delete = i;
  }
  // Shader handles in order of compilation, taken from their glShaderSource calls.
  const auto shaders = first_args(sources);
  std::vector<GLuint> expected;
  for (std::size_t index : c.deleted_shaders) expected.push_back(shaders.at(index));
  EXPECT_EQ(first_args(shader_deletes), expected);
  // Each shader created must be gone, whatever the order of deletion.
  for (GLuint shader : shaders) EXPECT_FALSE(glIsShader(shader)) << shader;

  ASSERT_EQ(program_deletes.size(), 1u);
  // With no shader deletions, last_shader_delete stays 0, so the program deletion only has to come
  // after the first recorded call.
  EXPECT_GT(program_delete, last_shader_delete) << "the program goes after its shaders";
  const GLuint deleted = first_args(program_deletes)[0];
  EXPECT_NE(deleted, 0u);
  EXPECT_FALSE(glIsProgram(deleted));
  // Attach and link must target the program that was deleted, which shows that no second program
  // was created and left behind.
  for (const auto& call : calls)
    if (call.name == "glAttachShader" || call.name == "glLinkProgram")
      EXPECT_EQ(static_cast<GLuint>(call.args[0]), deleted);
}

// Packs three optional stages into the fixed three slots of Stages.
ShaderProgram::Stages stages(std::optional<ShaderStage> a, std::optional<ShaderStage> b,
                             std::optional<ShaderStage> c) {
  return {a, b, c};
}

// In from_vertex_fragment the failing shader is deleted before the ones compiled earlier: a broken
// fragment gives {1, 0}, the fragment then the vertex. In from_sources each stage is deleted as
// soon as it is attached, so deletions follow compilation order.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProgramBuildFailure,
    ::testing::Values(
        BuildFailure{"vertex", [] { return ShaderProgram::from_vertex_fragment(BROKEN, PLAIN_FRAGMENT); },
                     {"failed to compile vertex shader"}, GL_VERTEX_SHADER, BROKEN, {0}},
        BuildFailure{"fragment", [] { return ShaderProgram::from_vertex_fragment(PLAIN_VERTEX, BROKEN); },
                     {"failed to compile fragment shader"}, GL_FRAGMENT_SHADER, BROKEN, {1, 0}},
        BuildFailure{"compute", [] { return ShaderProgram::from_compute(BROKEN); },
                     {"failed to compile compute shader"}, GL_COMPUTE_SHADER, BROKEN, {0}},
        BuildFailure{"geometry",
                     [] {
                       // The vertex stage compiles and is deleted after attaching, the geometry
                       // stage fails and is deleted, and the fragment is never compiled, giving
                       // {0, 1}.
                       return ShaderProgram::from_sources(stages(ShaderStage{ShaderKind::Vertex, PLAIN_VERTEX},
                                                                 ShaderStage{ShaderKind::Geometry, BROKEN},
                                                                 ShaderStage{ShaderKind::Fragment, PLAIN_FRAGMENT}));
                     },
                     {"failed to compile geometry shader"}, GL_GEOMETRY_SHADER, BROKEN, {0, 1}},
        BuildFailure{"sources_fragment",
                     [] {
                       return ShaderProgram::from_sources(stages(ShaderStage{ShaderKind::Vertex, PLAIN_VERTEX},
                                                                 ShaderStage{ShaderKind::Fragment, BROKEN},
                                                                 std::nullopt));
                     },
                     {"failed to compile fragment shader"}, GL_FRAGMENT_SHADER, BROKEN, {0, 1}},
        BuildFailure{"link_vertex_fragment",
                     [] { return ShaderProgram::from_vertex_fragment(PLAIN_VERTEX, UNRESOLVED_FRAGMENT); },
                     {"failed to link shader program"}, 0, nullptr, {1, 0}},
        BuildFailure{"link_compute", [] { return ShaderProgram::from_compute(UNRESOLVED_COMPUTE); },
                     {"failed to link shader program"}, 0, nullptr, {0}},
        BuildFailure{"link_sources",
                     [] {
                       // Both stages compile and are each deleted when attached, giving {0, 1}
                       // before the link fails.
                       return ShaderProgram::from_sources(stages(ShaderStage{ShaderKind::Vertex, PLAIN_VERTEX},
                                                                 ShaderStage{ShaderKind::Fragment, UNRESOLVED_FRAGMENT},
                                                                 std::nullopt));
                     },
                     {"failed to link shader program"}, 0, nullptr, {0, 1}},
        BuildFailure{"sources_empty_first_slot",
                     [] {
                       // An empty first slot stops the build at once, so nothing is compiled and
                       // linking an empty program fails with no shaders to delete.
                       return ShaderProgram::from_sources(stages(std::nullopt,
                                                                 ShaderStage{ShaderKind::Vertex, PLAIN_VERTEX},
                                                                 ShaderStage{ShaderKind::Fragment, PLAIN_FRAGMENT}));
                     },
                     {"failed to link shader program"}, 0, nullptr, {}}),
    [](const auto& info) { return std::string(info.param.label); });

class Program : public GlTest {};

TEST_F(Program, SuccessDeletesShadersAfterLinkAndReleaseDeletesProgram) {
  GlCallRecorder recorder;
  auto program = ShaderProgram::from_vertex_fragment(PLAIN_VERTEX, PLAIN_FRAGMENT);
  ASSERT_TRUE(program) << program.error().report();
  const auto shaders = first_args(recorder.named("glShaderSource"));
  ASSERT_EQ(shaders.size(), 2u);
  // Shaders are deleted in reverse order of compilation, fragment then vertex, while a successful
  // build deletes no program.
  EXPECT_EQ(first_args(recorder.named("glDeleteShader")), (std::vector<GLuint>{shaders[1], shaders[0]}));
  EXPECT_TRUE(recorder.named("glDeleteProgram").empty());
  ASSERT_TRUE(program->linked_state());
  // The plain sources declare no uniforms, so the map exists and is empty.
  EXPECT_TRUE(program->linked_state()->uniforms.empty());

  const GLuint handle = program->handle();
  EXPECT_TRUE(glIsProgram(handle));
  recorder.clear();
  { auto released = std::move(*program); }
  EXPECT_EQ(first_args(recorder.named("glDeleteProgram")), std::vector<GLuint>{handle});
  EXPECT_FALSE(glIsProgram(handle));
  for (GLuint shader : shaders) EXPECT_FALSE(glIsShader(shader));
}

TEST_F(Program, SourcesStopAtTheFirstEmptySlot) {
  GlCallRecorder recorder;
  // The broken fragment stage after the gap is never compiled.
  auto program = ShaderProgram::from_sources(
      {ShaderStage{ShaderKind::Vertex, PLAIN_VERTEX}, std::nullopt, ShaderStage{ShaderKind::Fragment, BROKEN}});
  ASSERT_TRUE(program) << program.error().report();
  // One compile, the vertex stage, shows that the broken stage after the gap was ignored.
  EXPECT_EQ(recorder.named("glCompileShader").size(), 1u);
}

TEST_F(Program, SourcesAttachAndDeleteEachStageAtOnce) {
  GlCallRecorder recorder;
  auto program = ShaderProgram::from_sources({ShaderStage{ShaderKind::Vertex, PLAIN_VERTEX},
                                              ShaderStage{ShaderKind::Geometry, PASS_GEOMETRY},
                                              ShaderStage{ShaderKind::Fragment, PLAIN_FRAGMENT}});
  ASSERT_TRUE(program) << program.error().report();
  std::vector<std::string> order;
  for (const auto& name : recorder.names())
    if (name == "glCompileShader" || name == "glAttachShader" || name == "glDeleteShader" ||
        name == "glLinkProgram")
      order.push_back(name);
  const std::vector<std::string> stage = {"glCompileShader", "glAttachShader", "glDeleteShader"};
  std::vector<std::string> expected;
  // The expected order is compile, attach, delete three times over, then a single link.
  for (int i = 0; i < 3; ++i) expected.insert(expected.end(), stage.begin(), stage.end());
  expected.push_back("glLinkProgram");
  EXPECT_EQ(order, expected);
}

TEST_F(Program, ComputeProgramLinksWithItsUniforms) {
  auto program = ShaderProgram::from_compute(PLAIN_COMPUTE);
  ASSERT_TRUE(program) << program.error().report();
  EXPECT_TRUE(program->raw_uniform("scale"));
}

TEST_F(Program, SourcesTravelWithTheirLength) {
  // A source cut out of a longer text: the rest must not reach the compiler.
  const std::string text = std::string(PLAIN_VERTEX) + "garbage that does not compile";
  // The substring is not NUL-terminated where it ends, so this build only succeeds if the length
  // is passed to the driver along with the pointer.
  auto program = ShaderProgram::from_vertex_fragment(std::string_view(text).substr(0, std::strlen(PLAIN_VERTEX)),
                                                     PLAIN_FRAGMENT);
  EXPECT_TRUE(program) << program.error().report();
}

// Name lengths sit at the buffer boundaries: 14, 15, 24 and 31 bytes. neverRead is inactive, and
// Tint is a block whose member tint is active.
constexpr const char* NAMES_FRAGMENT = R"(#version 460 core
struct SpotLight { vec3 position; float outerAngle; };
uniform SpotLight spotLights[6];
uniform float radiusFourteen;
uniform float radiusFifteenXY;
uniform float aUniformNameOfThirtyOneBytesXYZ;
uniform vec3 samples[4];
uniform float neverRead;
uniform Tint { vec4 tint; };
out vec4 fragColor;
void main() {
  float sum = radiusFourteen + radiusFifteenXY + aUniformNameOfThirtyOneBytesXYZ;
  for (int i = 0; i < 6; ++i) sum += spotLights[i].outerAngle + spotLights[i].position.x;
  for (int i = 0; i < 4; ++i) sum += samples[i].y;
  fragColor = vec4(sum) + tint;
}
)";

// Worked sizes show that a buffer is kept only when the name is at least two bytes shorter than
// it. 14 bytes fits in 16. 15 bytes in 16 leaves no spare byte, so the buffer grows to 32. 24
// bytes needs 32. 31 bytes in 32 grows to 64.
TEST_F(Program, NameBufferGrowsUntilTheNameFitsWithRoomToSpare) {
  GlCallRecorder recorder;
  const ShaderProgram program = build(PLAIN_VERTEX, NAMES_FRAGMENT);
  const auto queries = recorder.named("glGetActiveUniform");
  recorder.clear();
  struct Case {
    std::string name;
    std::vector<GLsizei> buffer_sizes;
  };
  for (const Case& c : {Case{"radiusFourteen", {16}}, Case{"radiusFifteenXY", {16, 32}},
                        Case{"spotLights[5].outerAngle", {16, 32}},
                        Case{"aUniformNameOfThirtyOneBytesXYZ", {16, 32, 64}}}) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(program.raw_uniform(c.name));
    const char* name = c.name.c_str();
    GLuint index = GL_INVALID_INDEX;
    // The uniform index ties this name to its glGetActiveUniform queries, whose args[1] is the
    // index and args[2] the buffer size.
    glGetUniformIndices(program.handle(), 1, &name, &index);
    ASSERT_NE(index, GL_INVALID_INDEX);
    std::vector<GLsizei> sizes;
    for (const auto& query : queries)
      if (static_cast<GLuint>(query.args[1]) == index) sizes.push_back(static_cast<GLsizei>(query.args[2]));
    EXPECT_EQ(sizes, c.buffer_sizes);
  }
  // These checks keep the case names at the lengths the buffer sizes above depend on.
  EXPECT_EQ(std::string("radiusFourteen").size(), 14u);
  EXPECT_EQ(std::string("radiusFifteenXY").size(), 15u);
  EXPECT_EQ(std::string("spotLights[5].outerAngle").size(), 24u);
  EXPECT_EQ(std::string("aUniformNameOfThirtyOneBytesXYZ").size(), 31u);
}

TEST_F(Program, MapHoldsTheNamesTheDriverReports) {
  const ShaderProgram program = build(PLAIN_VERTEX, NAMES_FRAGMENT);
  const LinkedState& state = *program.linked_state();
  // Arrays of structures per member, basic arrays by their first element.
  for (const char* found : {"spotLights[0].outerAngle", "spotLights[5].position", "samples[0]"})
    EXPECT_TRUE(state.get(found)) << found;
  // Neither a structure element nor a whole array has an entry; an array has only its first
  // element. neverRead is inactive, Tint is a block name, and lookup is case-sensitive.
  for (const char* missing : {"spotLights", "spotLights[0]", "samples", "samples[1]", "neverRead", "Tint",
                              "RADIUSFOURTEEN"})
    EXPECT_FALSE(state.get(missing)) << missing;

  const RawUniform samples = *state.get("samples[0]");
  EXPECT_EQ(samples.data_type, static_cast<GLenum>(GL_FLOAT_VEC3));
  // The entry for the first element carries the array length of 4 as its size.
  EXPECT_EQ(samples.size, 4);
  EXPECT_EQ(samples.location, glGetUniformLocation(program.handle(), "samples[0]"));
  const RawUniform angle = *state.get("spotLights[3].outerAngle");
  EXPECT_EQ(angle.location, glGetUniformLocation(program.handle(), "spotLights[3].outerAngle"));
  EXPECT_EQ(angle.data_type, static_cast<GLenum>(GL_FLOAT));
  EXPECT_EQ(angle.size, 1);
  // Block members are active uniforms without a location.
  ASSERT_TRUE(state.get("tint"));
  EXPECT_EQ(state.get("tint")->location, -1);

  GLint active = 0;
  glGetProgramiv(program.handle(), GL_ACTIVE_UNIFORMS, &active);
  // The map has one entry per active uniform, including the block member that has no location.
  EXPECT_EQ(state.uniforms.size(), static_cast<std::size_t>(active));
}

// Linking again must leave a rebuilt map, not an empty or missing one.
TEST_F(Program, RelinkReplacesTheMap) {
  ShaderProgram program = build(PLAIN_VERTEX, NAMES_FRAGMENT);
  ASSERT_TRUE(program.link());
  ASSERT_TRUE(program.linked_state());
  EXPECT_TRUE(program.raw_uniform("radiusFourteen"));
}

TEST_F(Program, DebugTextNamesTypesAndFields) {
  const ShaderProgram program = build(PLAIN_VERTEX, R"(#version 460 core
uniform float radius;
out vec4 fragColor;
void main() { fragColor = vec4(radius); }
)");
  const RawUniform raw = *program.raw_uniform("radius");
  // 5126 is the value of GL_FLOAT, which the debug text prints as a plain number.
  EXPECT_EQ(program.to_string(),
            "ShaderProgram { handle: " + std::to_string(program.handle()) +
                ", linked_state: Some(LinkedState { uniforms: {\"radius\": RawUniform { location: " +
                std::to_string(raw.location) + ", data_type: 5126, size: 1 }} }) }");
}

TEST_F(Program, CompileShaderGivesTheShaderOrTheLog) {
  auto shader = compile_shader(ShaderKind::Fragment, PLAIN_FRAGMENT);
  ASSERT_TRUE(shader);
  GLint type = 0;
  glGetShaderiv(shader->handle(), GL_SHADER_TYPE, &type);
  EXPECT_EQ(type, GL_FRAGMENT_SHADER);
  auto broken = compile_shader(ShaderKind::Geometry, BROKEN);
  ASSERT_FALSE(broken);
  // compile_shader adds no context, so its only message is the driver's log.
  EXPECT_EQ(broken.error().chain().size(), 1u) << "no context at this level";
  EXPECT_EQ(broken.error().outermost(), compile_log(GL_GEOMETRY_SHADER, BROKEN));
}

// ShaderKind values equal the GL enums, so a cast passes them straight to the driver; text gives
// the lowercase stage name.
TEST(ShaderKindTest, ValuesAndTextsAreOpenGLs) {
  EXPECT_EQ(static_cast<GLenum>(ShaderKind::Vertex), static_cast<GLenum>(GL_VERTEX_SHADER));
  EXPECT_EQ(static_cast<GLenum>(ShaderKind::Fragment), static_cast<GLenum>(GL_FRAGMENT_SHADER));
  EXPECT_EQ(static_cast<GLenum>(ShaderKind::Geometry), static_cast<GLenum>(GL_GEOMETRY_SHADER));
  EXPECT_EQ(static_cast<GLenum>(ShaderKind::Compute), static_cast<GLenum>(GL_COMPUTE_SHADER));
  EXPECT_EQ(text(ShaderKind::Geometry), "geometry");
  EXPECT_EQ(text(ShaderKind::Compute), "compute");
}

}  // namespace
}  // namespace veltrane

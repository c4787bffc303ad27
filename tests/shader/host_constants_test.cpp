// Counts that the host and a GLSL source each write down for themselves: the
// linked program must report the host's value. Nothing else compares them: a
// host array shorter than the program's leaves its last elements unset, a
// longer one uploads into nothing, and a work group of another size leaves
// particles unsimulated or simulates stale slots.

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <ostream>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "gl/gl.hpp"
#include "glsl/lighting_shader_frag.hpp"
#include "glsl/particle_compute_comp.hpp"
#include "glsl/screen_uv_vert.hpp"
#include "glsl/ssao_occlusion_frag.hpp"
#include "glsl/stars2_frag.hpp"
#include "glsl/stars2_vert.hpp"
#include "particles/compute_shader.hpp"
#include "particles/raw_emitter.hpp"
#include "render/ssao/kernel_samples.hpp"
#include "render/stars2/nebula_generator.hpp"
#include "scene/light.hpp"
#include "shader/program.hpp"
#include "support/gl_test.hpp"

namespace veltrane {
namespace {

// Invocations per work group along x; the host dispatches one row of groups,
// so the program's groups must be one invocation high and deep.
GLint work_group_size(GLuint program) {
  GLint size[3] = {0, 0, 0};
  glGetProgramiv(program, GL_COMPUTE_WORK_GROUP_SIZE, size);
  EXPECT_EQ(size[1], 1) << "work group height";
  EXPECT_EQ(size[2], 1) << "work group depth";
  return size[0];
}

// Elements of an array of structures: its members are resources of their own
// ("lights[0].intensity", ...), so the length is the count of elements whose
// member is active. The member must be one the shader reads in every element
// (OpenGL keeps every element the shader reads active, and has no element
// past the declared length), or the count could stop short of the length.
GLint elements_with(GLuint program, const std::string& array, const std::string& member) {
  GLint count = 0;
  while (glGetProgramResourceIndex(program, GL_UNIFORM, fmt::format("{}[{}].{}", array, count, member).c_str()) !=
         GL_INVALID_INDEX)
    ++count;
  return count;
}

// The length of an array of a basic type, reported with its first element.
GLint array_size(GLuint program, const std::string& array) {
  const GLuint index = glGetProgramResourceIndex(program, GL_UNIFORM, (array + "[0]").c_str());
  EXPECT_NE(index, GL_INVALID_INDEX) << array << " is not active";
  const GLenum property = GL_ARRAY_SIZE;
  GLint size = 0;
  glGetProgramResourceiv(program, GL_UNIFORM, index, 1, &property, 1, nullptr, &size);
  return size;
}

// The length that `source` declares `array` with ("uniform vec3 samples[128];"),
// comments left out; none unless exactly one declaration with a literal length.
std::optional<std::size_t> declared_length(std::string_view source, const std::string& array) {
  static const std::regex comment(R"(//[^\n]*|/\*[\s\S]*?\*/)");
  const std::string code = std::regex_replace(std::string(source), comment, " ");
  const std::regex declaration("\\buniform\\s+\\w+\\s+" + array + "\\s*\\[\\s*([0-9]+)\\s*\\]");
  std::optional<std::size_t> length;
  for (auto it = std::sregex_iterator(code.begin(), code.end(), declaration); it != std::sregex_iterator(); ++it) {
    if (length) return std::nullopt;
    length = std::stoul((*it)[1]);
  }
  return length;
}

// An array the shader reads only in part. OpenGL lets a driver report it as
// long as the highest element read plus one: such a report says nothing of
// the declared length, which the test reads from the program's own source.
struct PartlyRead {
  std::string_view source;
  std::string array;
  std::size_t read = 0;
};

struct ConstantCase {
  std::string name;
  std::string what;  // the value, in the failure message
  std::size_t host;
  std::function<Result<ShaderProgram>()> link;  // the shipped program, from its embedded sources
  std::function<GLint(GLuint)> linked;          // what the linked program reports
  // Of an array the shader reads only in part: the source that declares it
  // and the elements it reads. Empty where the report is the declared length.
  PartlyRead partly_read = {};
  friend void PrintTo(const ConstantCase& c, std::ostream* out) { *out << c.name; }
};

class HostConstants : public testing::GlTest, public ::testing::WithParamInterface<ConstantCase> {};

TEST_P(HostConstants, AreWhatTheLinkedProgramReports) {
  const auto& c = GetParam();
  const auto program = c.link();
  ASSERT_TRUE(program.has_value()) << program.error().report();
  const auto linked = static_cast<std::size_t>(c.linked(program->handle()));
  if (const auto& partly = c.partly_read; !partly.array.empty()) {
    const auto declared = declared_length(partly.source, partly.array);
    ASSERT_TRUE(declared.has_value()) << c.what << ": the source does not declare " << partly.array
                                      << " once, with a number for its length";
    EXPECT_EQ(*declared, c.host) << c.what << ": GLSL declares " << *declared << ", host " << c.host;
    if (linked != *declared) {
      EXPECT_EQ(linked, partly.read) << c.what << ": the linked program reports " << linked << " of the "
                                     << *declared << " declared, the shader reads " << partly.read;
      return;
    }
  }
  EXPECT_EQ(linked, c.host) << c.what << ": GLSL " << linked << ", host " << c.host;
}

Result<ShaderProgram> particle_compute() { return ShaderProgram::from_compute(glsl::particle_compute_comp); }
Result<ShaderProgram> lighting() {
  return ShaderProgram::from_vertex_fragment(glsl::screen_uv_vert, glsl::lighting_shader_frag);
}
Result<ShaderProgram> ssao_occlusion() {
  return ShaderProgram::from_vertex_fragment(glsl::screen_uv_vert, glsl::ssao_occlusion_frag);
}
Result<ShaderProgram> stars2() { return ShaderProgram::from_vertex_fragment(glsl::stars2_vert, glsl::stars2_frag); }

std::function<GLint(GLuint)> elements_of(std::string array, std::string member) {
  return [=](GLuint program) { return elements_with(program, array, member); };
}

// The emitter records' uniform block is laid out by std140, which keeps every
// member of it active, read or not. The shader reads every light's and every
// nebula's intensity, to skip the unlit ones.
//
// The kernel is an array of vectors, of which the shader reads only the
// first SSAO_KERNEL_READ (its KERNEL_SIZE). Its declared length must be the
// host's; a driver that reports the declared length (Mesa's llvmpipe and zink
// do) is held to the host's too, and one that reports less must report the
// samples read.
INSTANTIATE_TEST_SUITE_P(
    Programs, HostConstants,
    ::testing::Values(
        ConstantCase{"ParticleComputeWorkGroup", "work-group size", particles::WORK_GROUP_SIZE, particle_compute,
                     work_group_size},
        ConstantCase{"ParticleComputeEmitters", "emitter records", particles::MAX_EMITTER_COUNT, particle_compute,
                     elements_of("emitters", "emit")},
        ConstantCase{"LightingPointLights", "point lights", LIGHTS_PER_KIND, lighting,
                     elements_of("pointLights", "intensity")},
        ConstantCase{"LightingDirectionalLights", "directional lights", LIGHTS_PER_KIND, lighting,
                     elements_of("directionalLights", "intensity")},
        ConstantCase{"LightingSpotLights", "spot lights", LIGHTS_PER_KIND, lighting,
                     elements_of("spotLights", "intensity")},
        ConstantCase{"SsaoOcclusionKernel", "kernel samples", SSAO_KERNEL_SAMPLES, ssao_occlusion,
                     [](GLuint program) { return array_size(program, "samples"); },
                     {glsl::ssao_occlusion_frag, "samples", SSAO_KERNEL_READ}},
        ConstantCase{"Stars2Nebulas", "nebula layers", NEBULA_COUNT, stars2, elements_of("nebulas", "intensity")}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace veltrane

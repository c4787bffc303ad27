/*
 * Checks the order in which a LoadedProgram wrapper releases its OpenGL objects: the program is
 * deleted before the texture its sampler uniform holds. make_shader builds a program from the
 * typed test sources and binds a fresh shared texture to its albedo sampler. The wrapper then
 * holds the only share, so destroying the wrapper is what deletes the texture. Each test starts
 * its GlCallRecorder after construction, so only deletions made during release or assignment are
 * compared.
 */
#include "shader/loaded_program.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "buffer/texture.hpp"
#include "shader/texture_uniform.hpp"
#include "support/gl_test.hpp"
#include "test_sources.hpp"

namespace veltrane {
namespace {

using namespace test_sources;
using testing::GlCallRecorder;
using testing::GlTest;

struct SamplerUniforms {
  TextureUniform albedo;
};
using SamplerShader = LoadedProgram<SamplerUniforms>;

// A wrapper whose sampler holds the last share of a texture.
class LoadedProgramTest : public GlTest {
 protected:
  // The handles are written out through the references before the program and uniform are moved
  // into the wrapper, so tests can compare against them once the originals are gone. Throws with
  // the error report if the sampler is missing.
  SamplerShader make_shader(GLuint& program, GLuint& texture) {
    ShaderProgram built = build(TYPED_VERTEX, TYPED_FRAGMENT);
    auto albedo = built.texture_uniform("albedoTexture");
    if (!albedo) throw std::runtime_error(albedo.error().report());
    built.use();
    // This local share ends on return, which leaves the uniform's copy as the last one.
    auto shared = std::make_shared<Texture>(TextureTarget::Texture2D);
    albedo->set(shared);
    program = built.handle();
    texture = shared->handle();
    return SamplerShader(std::move(built), {.albedo = std::move(*albedo)});
  }
};

TEST_F(LoadedProgramTest, ReleaseDeletesTheProgramThenTheSampledTexture) {
  GLuint program = 0, texture = 0;
  std::optional<SamplerShader> shader(make_shader(program, texture));
  GlCallRecorder recorder;
  shader.reset();
  EXPECT_EQ(recorder.deletions(), (std::vector<std::pair<std::string, GLuint>>{{"glDeleteProgram", program},
                                                                               {"glDeleteTextures", texture}}));
}

// The values a move assignment replaces leave with the other side, in the
// same order; the moved-from side releases nothing of its own.
TEST_F(LoadedProgramTest, MoveAssignmentReleasesTheReplacedProgramBeforeItsTexture) {
  GLuint replaced_program = 0, replaced_texture = 0, program = 0, texture = 0;
  SamplerShader target = make_shader(replaced_program, replaced_texture);
  std::optional<SamplerShader> source(make_shader(program, texture));
  GlCallRecorder recorder;
  // Nothing is deleted yet, because the replaced program and texture now sit in source.
  target = std::move(*source);
  EXPECT_TRUE(recorder.deletions().empty());
  // Destroying the moved-from source is what deletes the replaced program and then its texture.
  source.reset();
  EXPECT_EQ(recorder.deletions(), (std::vector<std::pair<std::string, GLuint>>{
                                      {"glDeleteProgram", replaced_program}, {"glDeleteTextures", replaced_texture}}));
  EXPECT_EQ(target.program.handle(), program);
  EXPECT_EQ(target.uniforms.albedo.data.texture->handle(), texture);
  recorder.clear();
  { const SamplerShader moved = std::move(target); }
  EXPECT_EQ(recorder.deletions(), (std::vector<std::pair<std::string, GLuint>>{{"glDeleteProgram", program},
                                                                               {"glDeleteTextures", texture}}));
}

}  // namespace
}  // namespace veltrane

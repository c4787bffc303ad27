/*
 * Tests TextureUniform, which pairs a sampler uniform with an optional unsigned companion named
 * after it with a "Present" suffix. The fixture builds the typed program for each test and makes
 * it current. It loads uniforms through the program and reads the sampler and companion values
 * back from OpenGL. GlCallRecorder scopes capture exactly which GL calls one step makes, so each
 * test checks both the call sequence and the resulting state. Texture ownership is checked through
 * shared_ptr use counts and through glIsTexture on a handle kept aside.
 */
#include "shader/texture_uniform.hpp"

#include <gtest/gtest.h>

#include <memory>

#include "buffer/texture.hpp"
#include "shader/program.hpp"
#include "support/gl_test.hpp"
#include "test_sources.hpp"

namespace veltrane {
namespace {

using namespace test_sources;
using testing::GlCallRecorder;
using testing::GlTest;

class TextureUniformTest : public GlTest {
 protected:
  void SetUp() override {
    GlTest::SetUp();
    program_.emplace(build(TYPED_VERTEX, TYPED_FRAGMENT));
    // set uploads with glUniform calls, which act on whichever program is current, so the program
    // must be made current before any test calls set.
    program_->use();
  }

  TextureUniform load(std::string_view name) {
    auto found = program_->texture_uniform(name);
    // A failed lookup throws with the error's report, which aborts the test with the reason
    // instead of dereferencing an empty result.
    if (!found) throw std::runtime_error(found.error().report());
    return std::move(*found);
  }

  static std::shared_ptr<Texture> make_texture() {
    auto texture = std::make_shared<Texture>(TextureTarget::Texture2D);
    texture->bind();  // makes the name a texture object, so deletion can be seen
    return texture;
  }

  GLint sampler_value(const TextureUniform& uniform) {
    // The -1 start value stays if the query writes nothing, so a failed read cannot pass for unit
    // 0.
    GLint value = -1;
    glGetUniformiv(program_->handle(), uniform.data.raw.location, &value);
    return value;
  }

  GLuint present_value(const TextureUniform& uniform) {
    // 99 is neither 0 nor 1, so a read that writes nothing cannot pass for either flag value.
    GLuint value = 99;
    glGetUniformuiv(program_->handle(), uniform.data.present->data.uniform.location, &value);
    return value;
  }

  std::optional<ShaderProgram> program_;
};

TEST_F(TextureUniformTest, LookupFindsTheReadCompanion) {
  const TextureUniform albedo = load("albedoTexture");
  // The companion is found under the sampler's name with "Present" appended.
  EXPECT_EQ(albedo.data.raw.location, glGetUniformLocation(program_->handle(), "albedoTexture"));
  EXPECT_EQ(albedo.data.raw.data_type, static_cast<GLenum>(GL_SAMPLER_2D));
  ASSERT_TRUE(albedo.data.present);
  EXPECT_EQ(albedo.data.present->data.uniform.location,
            glGetUniformLocation(program_->handle(), "albedoTexturePresent"));
  EXPECT_EQ(albedo.data.present->data.data, 1u) << "the companion's initial value is read back";
  // No texture is held until set is called.
  EXPECT_FALSE(albedo.data.texture);
}

TEST_F(TextureUniformTest, MissingSamplerFailsWithoutLookingForTheCompanion) {
  // The recorder starts before the lookup, so an empty call list proves the failed sampler lookup
  // made no GL calls at all.
  GlCallRecorder recorder;
  auto missing = program_->texture_uniform("heightTexture");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().chain(), std::vector<std::string>{"failed to load uniform 'heightTexture'"});
  EXPECT_TRUE(recorder.calls().empty());
}

TEST_F(TextureUniformTest, SetUploadsUnitAndPresentFlag) {
  TextureUniform albedo = load("albedoTexture");
  const auto texture = make_texture();
  // Locations are held as double because the recorder stores every argument as a double.
  const double sampler = albedo.data.raw.location;
  const double present = albedo.data.present->data.uniform.location;
  {
    GlCallRecorder recorder;
    albedo.set(texture);
    ASSERT_EQ(recorder.names(), (std::vector<std::string>{"glUniform1i", "glUniform1ui"})) << "set binds nothing";
    // The sampler is uploaded first with the texture's own unit, then the flag is uploaded as 1.
    EXPECT_EQ(recorder.calls()[0].args, (std::vector<double>{sampler, static_cast<double>(texture->unit())}));
    EXPECT_EQ(recorder.calls()[1].args, (std::vector<double>{present, 1}));
  }
  EXPECT_EQ(sampler_value(albedo), static_cast<GLint>(texture->unit()));
  EXPECT_EQ(present_value(albedo), 1u);
  EXPECT_EQ(albedo.data.present->data.data, 1u);
  EXPECT_EQ(albedo.data.texture, texture);
  {
    GlCallRecorder recorder;
    // nullptr uploads unit 0 and flag 0, and drops the uniform's stored share.
    albedo.set(nullptr);
    ASSERT_EQ(recorder.names(), (std::vector<std::string>{"glUniform1i", "glUniform1ui"}));
    EXPECT_EQ(recorder.calls()[0].args, (std::vector<double>{sampler, 0}));
    EXPECT_EQ(recorder.calls()[1].args, (std::vector<double>{present, 0}));
  }
  EXPECT_EQ(sampler_value(albedo), 0);
  EXPECT_EQ(present_value(albedo), 0u);
  EXPECT_EQ(albedo.data.present->data.data, 0u);
  EXPECT_FALSE(albedo.data.texture);
  EXPECT_EQ(texture.use_count(), 1) << "the uniform let go of its share";
}

TEST_F(TextureUniformTest, SamplerWithoutCompanionMakesOneUpload) {
  // normalTexturePresent is declared but never read, so the driver dropped it.
  TextureUniform normal = load("normalTexture");
  EXPECT_FALSE(normal.data.present);
  const auto texture = make_texture();
  GlCallRecorder recorder;
  normal.set(texture);
  // Without a companion, only the sampler upload remains.
  ASSERT_EQ(recorder.names(), std::vector<std::string>{"glUniform1i"});
  EXPECT_EQ(recorder.calls()[0].args[1], texture->unit());
}

TEST_F(TextureUniformTest, SettingTheSameTextureAgainKeepsOneShare) {
  TextureUniform albedo = load("albedoTexture");
  auto texture = make_texture();
  const GLuint handle = texture->handle();
  albedo.set(texture);
  texture.reset();  // the uniform holds the only share now
  GlCallRecorder recorder;
  // The uniform's own pointer is passed back in. The recorder and glIsTexture show that the only
  // share is never dropped, so the texture survives.
  albedo.set(albedo.data.texture);
  EXPECT_TRUE(recorder.named("glDeleteTextures").empty());
  EXPECT_EQ(albedo.data.texture.use_count(), 1);
  EXPECT_TRUE(glIsTexture(handle));
}

TEST_F(TextureUniformTest, ReplacingTheLastShareDeletesTheOldTextureDuringSet) {
  TextureUniform albedo = load("albedoTexture");
  auto old_texture = make_texture();
  const GLuint old_handle = old_texture->handle();
  // After the move, the uniform holds the only share of the old texture.
  albedo.set(std::move(old_texture));
  const auto replacement = make_texture();
  GlCallRecorder recorder;
  albedo.set(replacement);
  // The delete is recorded before both uploads, so the old share is released when the pointer is
  // replaced, ahead of any upload.
  EXPECT_EQ(recorder.names(), (std::vector<std::string>{"glDeleteTextures", "glUniform1i", "glUniform1ui"}));
  EXPECT_FALSE(glIsTexture(old_handle));
  EXPECT_EQ(albedo.data.texture, replacement);
  // Two shares: the test's replacement and the uniform's copy.
  EXPECT_EQ(replacement.use_count(), 2);
}

TEST_F(TextureUniformTest, ReleasingTheUniformReleasesItsShare) {
  auto texture = make_texture();
  {
    TextureUniform albedo = load("albedoTexture");
    albedo.set(texture);
    EXPECT_EQ(texture.use_count(), 2);
  }
  // Destroying the uniform at the end of the scope drops its share.
  EXPECT_EQ(texture.use_count(), 1);
}

}  // namespace
}  // namespace veltrane

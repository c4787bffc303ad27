#include "shader/pbr/material.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "buffer/texture.hpp"
#include "support/gl_test.hpp"

namespace veltrane {
namespace {

using testing::GlCallRecorder;
using testing::GlTest;

using MaterialTest = GlTest;

// A material holding the last shares of its textures deletes them as it goes:
// the albedo texture first.
TEST_F(MaterialTest, ReleaseDeletesTheAlbedoTextureThenTheMetalnessRoughnessTexture) {
  auto albedo = std::make_shared<Texture>(TextureTarget::Texture2D);
  auto metalness_roughness = std::make_shared<Texture>(TextureTarget::Texture2D);
  const std::vector<std::pair<std::string, GLuint>> expected{{"glDeleteTextures", albedo->handle()},
                                                             {"glDeleteTextures", metalness_roughness->handle()}};
  auto material = std::make_unique<PbrMaterial>(PbrMaterial{
      .albedo_texture = std::move(albedo), .metalness_roughness_texture = std::move(metalness_roughness)});
  GlCallRecorder recorder;
  material.reset();
  EXPECT_EQ(recorder.deletions(), expected);
}

}  // namespace
}  // namespace veltrane

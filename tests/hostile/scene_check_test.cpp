// The harness's check of one file, in this process: a worker checks file
// after file with one checker, so nothing of a file may outlive its check.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "buffer/texture.hpp"
#include "gl/gl.hpp"
#include "gltf_builder/gltf_builder.hpp"
#include "load_check/scene_check.hpp"
#include "support/gl_test.hpp"
#include "support/scene_file.hpp"

namespace veltrane::testing::hostile {
namespace {

// One triangle whose material samples two textures: the draw hands both to
// the geometry program's material, where they stay after the draw.
std::string textured_triangle() {
  tools::GltfBuilder b;
  b.solid_texture({255, 51, 0, 255});
  b.solid_texture({9, 102, 204, 255});
  tinygltf::Material material;
  material.pbrMetallicRoughness.baseColorTexture.index = 0;
  material.pbrMetallicRoughness.metallicRoughnessTexture.index = 1;
  b.model.materials.push_back(material);
  tinygltf::Node node;
  node.name = "Triangle";
  node.mesh = b.triangle_mesh(0);
  b.scene({b.node(node)});
  return write_temp_glb(b, "textured_triangle");
}

// Once the check is over, none of the file's textures is a texture any more,
// and the units they took are free again.
TEST_F(GlTest, SceneCheckLeavesNoTextureOfItsFileAlive) {
  const std::string scene = textured_triangle();
  tools::SceneChecker checker(/*draw=*/true);
  const auto first_unit = NEXT_TEXTURE_UNIT.load();
  std::set<GLuint> bound;
  {
    GlCallRecorder recorder;
    ASSERT_EQ(tools::outcome_line(checker.check(scene)), "load_check: loaded");
    for (const GlCall& call : recorder.named("glBindTexture"))
      if (call.args.at(1) != 0) bound.insert(static_cast<GLuint>(call.args.at(1)));
  }
  EXPECT_EQ(bound.size(), 2u);
  for (GLuint texture : bound) EXPECT_FALSE(glIsTexture(texture)) << "texture " << texture << " is still alive";
  EXPECT_EQ(NEXT_TEXTURE_UNIT.load(), first_unit);
}

}  // namespace
}  // namespace veltrane::testing::hostile

/*
 * Draws one glTF triangle through the deferred PBR geometry shader into a hand-made six-layer
 * float framebuffer, then reads back the centre texel of each layer to check positions, normals
 * and material values. GBuffer owns that framebuffer and its GL state for one test. It must exist
 * before the draw so the draw lands in it, and its destructor rebinds the default framebuffer.
 * build adds the triangle and a camera to a builder that already holds material 0, load_and_draw
 * writes and loads the file, and draw updates the scene once and draws it with a fresh shader.
 * Other tests record GL calls to check which draws run and the order of material uploads.
 */
#include <gtest/gtest.h>

#include <numbers>

#include "gltf_builder/gltf_builder.hpp"
#include "support/scene_file.hpp"
#include "mesh/screen_triangle.hpp"
#include "mesh/simple.hpp"
#include "render/deferred/geometry_shader.hpp"
#include "render/pipeline_pass.hpp"
#include "scene/scene_manager.hpp"
#include "shader/pbr/material.hpp"
#include "support/gl_test.hpp"
#include "support/glm_expect.hpp"

namespace veltrane {
namespace {

using testing::expect_near;
using testing::write_temp_glb;
using tools::GltfBuilder;

// Width and height in texels of every G-buffer layer, so the centre texel is (8, 8).
constexpr int SIZE = 16;

// Six float colour targets and a depth buffer, like the geometry pass's G-buffer.
class GBuffer {
 public:
  GBuffer() {
    glCreateFramebuffers(1, &frame_buffer_);
    glCreateTextures(GL_TEXTURE_2D, 6, targets_);
    GLenum draw_buffers[6];
    for (int i = 0; i < 6; ++i) {
      glTextureStorage2D(targets_[i], 1, GL_RGBA32F, SIZE, SIZE);
      glNamedFramebufferTexture(frame_buffer_, GL_COLOR_ATTACHMENT0 + i, targets_[i], 0);
      draw_buffers[i] = GL_COLOR_ATTACHMENT0 + i;
    }
    glCreateRenderbuffers(1, &depth_);
    glNamedRenderbufferStorage(depth_, GL_DEPTH_COMPONENT24, SIZE, SIZE);
    glNamedFramebufferRenderbuffer(frame_buffer_, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
    glNamedFramebufferDrawBuffers(frame_buffer_, 6, draw_buffers);
    glBindFramebuffer(GL_FRAMEBUFFER, frame_buffer_);
    glViewport(0, 0, SIZE, SIZE);
    // A clear value of -7 lies outside every value the tests expect, so a texel the draw missed
    // fails its check instead of passing as zero.
    glClearColor(-7, -7, -7, -7);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Depth testing stays on for the draw and is switched off again in the destructor.
    glEnable(GL_DEPTH_TEST);
  }
  ~GBuffer() {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDisable(GL_DEPTH_TEST);
    glClearColor(0, 0, 0, 0);
    glDeleteFramebuffers(1, &frame_buffer_);
    glDeleteTextures(6, targets_);
    glDeleteRenderbuffers(1, &depth_);
  }
  // The rgb of the centre texel of a layer.
  glm::vec3 centre(int layer) const {
    const auto texels = testing::read_texture_floats(targets_[layer], GL_RGBA, 4);
    // Row-major offset of texel (8, 8) with four floats per texel: (8 * 16 + 8) * 4 = 544.
    const std::size_t at = (SIZE / 2 * SIZE + SIZE / 2) * 4;
    return {texels[at], texels[at + 1], texels[at + 2]};
  }

 private:
  GLuint frame_buffer_ = 0;
  GLuint targets_[6] = {};
  GLuint depth_ = 0;
};

// What 8-bit texels and interpolated attributes leave of an exact value.
constexpr float VALUE_TOLERANCE = 2e-3f;

class GeometryDrawTest : public testing::GlTest {
 protected:
  // One large triangle in the plane z = 0 facing a camera at (0, 0, 2).
  void build(GltfBuilder& b) {
    // Seen from +z the corners (-4,-4), (8,-4), (-4,8) run counter-clockwise. The triangle covers
    // every point with x, y >= -4 and x + y <= 4, which includes the square a 90-degree camera at
    // distance 2 sees, [-2, 2] on each axis.
    const int positions = b.floats({-4, -4, 0, 8, -4, 0, -4, 8, 0}, TINYGLTF_TYPE_VEC3, 3);
    const int normals = b.floats({0, 0, 1, 0, 0, 1, 0, 0, 1}, TINYGLTF_TYPE_VEC3, 3);
    const int uvs = b.floats({0, 0, 1, 0, 0, 1}, TINYGLTF_TYPE_VEC2, 2);
    tinygltf::Primitive p;
    p.attributes = {{"POSITION", positions}, {"NORMAL", normals}, {"TEXCOORD_0", uvs}};
    p.material = 0;
    tinygltf::Mesh mesh;
    mesh.primitives.push_back(p);
    b.model.meshes.push_back(mesh);
    const int surface = b.node("Surface");
    b.model.nodes[static_cast<std::size_t>(surface)].mesh = 0;
    // Vertical field of view pi/2 with aspect 1, near 0.1 and far 10.
    b.perspective_camera(std::numbers::pi / 2, 1.0, 0.1, 10.0);
    const int eye = b.node("Eye");
    b.model.nodes[static_cast<std::size_t>(eye)].camera = 0;
    b.model.nodes[static_cast<std::size_t>(eye)].translation = {0, 0, 2};
    b.scene({surface, eye});
  }

  // Loads the document and draws its scene into the G-buffer.
  void load_and_draw(const GltfBuilder& b, const std::string& name, SceneManager& manager) {
    manager.load(write_temp_glb(b, name));
    // A fatal assertion inside this helper leaves only the helper, not the calling test.
    ASSERT_EQ(manager.scenes.size(), 1u);
    draw(manager);
  }

  void draw(SceneManager& manager) {
    Scene& scene = manager.scenes[0];
    scene.update(FIXED_TIME_STEP);
    auto shader = DeferredPbrGeometryShader::create();
    ASSERT_TRUE(shader) << shader.error().report();
    const ScreenTriangle triangle;
    const auto cube = SimpleMesh::cube();
    const DrawContext context{scene, triangle, cube, {}, {}, RenderPass::DeferredPbrGeometryPass};
    scene.draw(*shader, context);
  }
};

TEST_F(GeometryDrawTest, WritesPositionsNormalsAndTheMaterialIntoTheSixLayers) {
  GltfBuilder b;
  tinygltf::Material material;
  material.pbrMetallicRoughness.baseColorFactor = {0.5, 0.25, 1.0, 0.3};
  material.pbrMetallicRoughness.roughnessFactor = 0.3;
  material.pbrMetallicRoughness.metallicFactor = 0.7;
  b.model.materials.push_back(material);
  build(b);
  SceneManager manager;
  const GBuffer g;
  load_and_draw(b, "geometry_plain", manager);
  const float texel = 8.0f / SIZE;  // world units across one texel at the centre
  expect_near(g.centre(0), {0, 0, 0}, texel);
  expect_near(g.centre(1), {0, 0, 1}, VALUE_TOLERANCE);
  expect_near(g.centre(2), {0.5f, 0.25f, 1.0f}, VALUE_TOLERANCE);
  // Layer 3 holds ao, roughness and metalness; this material sets no ao, and 0.1 is what the draw
  // writes for it.
  expect_near(g.centre(3), {0.1f, 0.3f, 0.7f}, VALUE_TOLERANCE);
  // Layer 4 is the view-space position: the camera sits at z = 2 looking down -z, so the world
  // origin lies at (0, 0, -2) in view space.
  expect_near(g.centre(4), {0, 0, -2}, texel);
  expect_near(g.centre(5), {0, 0, 1}, VALUE_TOLERANCE);
}

TEST_F(GeometryDrawTest, TexturesScaleAlbedoRoughnessAndMetalness) {
  GltfBuilder b;
  b.solid_texture({255, 51, 0, 255});
  b.solid_texture({9, 102, 204, 255});
  tinygltf::Material material;
  material.pbrMetallicRoughness.baseColorFactor = {0.5, 1.0, 1.0, 1.0};
  material.pbrMetallicRoughness.baseColorTexture.index = 0;
  material.pbrMetallicRoughness.metallicRoughnessTexture.index = 1;
  material.pbrMetallicRoughness.roughnessFactor = 0.5;
  material.pbrMetallicRoughness.metallicFactor = 1.0;
  b.model.materials.push_back(material);
  build(b);
  SceneManager manager;
  const GBuffer g;
  load_and_draw(b, "geometry_textured", manager);
  // The albedo texel (255, 51, 0) reads as (1, 0.2, 0), and times the factor (0.5, 1, 1) gives
  // (0.5, 0.2, 0).
  expect_near(g.centre(2), {0.5f, 0.2f, 0.0f}, VALUE_TOLERANCE);
  // As glTF lays it out, roughness comes from green, 102/255 = 0.4 times 0.5, and metalness from
  // blue, 204/255 = 0.8 times 1. The red 9 leaves ao at 0.1.
  expect_near(g.centre(3), {0.1f, 0.5f * 0.4f, 0.8f}, VALUE_TOLERANCE);
}

TEST_F(GeometryDrawTest, ObjectsTakePartByTheirTagAndChildrenByTheirOwn) {
  GltfBuilder b;
  b.model.materials.emplace_back();
  build(b);
  // Surface tagged None with a child of its own mesh: only the child draws.
  b.model.nodes[0].extras = tinygltf::Value(tinygltf::Value::Object{{"RenderPass", tinygltf::Value(std::string("None"))}});
  const int child = b.node("Child");
  b.model.nodes[static_cast<std::size_t>(child)].mesh = 0;
  b.model.nodes[0].children = {child};
  SceneManager manager;
  manager.load(write_temp_glb(b, "geometry_tags"));
  ASSERT_EQ(manager.scenes.size(), 1u);
  EXPECT_EQ(manager.scenes[0].objects[0].read()->render_pass, RenderPass::None);
  const GBuffer g;
  testing::GlCallRecorder calls;
  draw(manager);
  // Only the child is drawn, as one glDrawArrays over the three positions.
  EXPECT_EQ(calls.named("glDrawArrays").size(), 1u) << "a primitive without indices draws its positions";
  EXPECT_EQ(calls.named("glDrawArrays")[0].args, (std::vector<double>{GL_TRIANGLES, 0, 3}));
  GLint vertex_array = -1;
  glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vertex_array);
  // The draw leaves no vertex array bound.
  EXPECT_EQ(vertex_array, 0);
}

TEST_F(GeometryDrawTest, SetMaterialUploadsInOrderAndNamesTextureUnits) {
  auto shader = DeferredPbrGeometryShader::create();
  ASSERT_TRUE(shader) << shader.error().report();
  shader->program.use();
  auto texture = std::make_shared<Texture>(TextureTarget::Texture2D);
  const PbrMaterial material{.albedo = {1, 2, 3, 4}, .metalness_roughness_texture = texture};
  testing::GlCallRecorder calls;
  shader->set_material(material);
  // Albedo colour first, then the albedo sampler unit and its flag, three floats, then the
  // metalness-roughness sampler and its flag.
  EXPECT_EQ(calls.names(), (std::vector<std::string>{"glUniform4fv", "glUniform1i", "glUniform1ui", "glUniform1f",
                                                     "glUniform1f", "glUniform1f", "glUniform1i", "glUniform1ui"}));
  const auto samplers = calls.named("glUniform1i");
  EXPECT_EQ(samplers[0].args[1], 0) << "no albedo texture: unit 0";
  EXPECT_EQ(samplers[1].args[1], texture->unit());
  const auto flags = calls.named("glUniform1ui");
  // The flag is 0 for the missing albedo texture and 1 for the metalness-roughness texture that is
  // set.
  EXPECT_EQ(flags[0].args[1], 0);
  EXPECT_EQ(flags[1].args[1], 1);
  EXPECT_EQ(shader->uniforms.metalness_roughness_texture.data.texture, texture);
  // rfind from position 0 can only match at the start, so this checks a prefix.
  EXPECT_EQ(shader->to_string().rfind("DeferredPbrGeometryShader { program: ", 0), 0u);
}

}  // namespace
}  // namespace veltrane

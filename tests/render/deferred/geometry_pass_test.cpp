/*
 * Checks the deferred PBR geometry pass: how its six colour layers and depth renderbuffer are
 * created and sampled, that resizing re-specifies the same GL objects, how they are wired into the
 * pipeline's framebuffer, and what a draw writes. FIELD_ORDER lists the layers in member order,
 * which is also texture-unit order. The framebuffer test lists them by fragment output location, a
 * different order. GeometryPassTest::create turns a failed creation into a test failure and
 * returns null. GeometryPipelineTest adds the pass to a pipeline over an empty scene and keeps a
 * raw pointer to it and the framebuffer handle.
 */
#include "render/deferred/geometry_pass.hpp"

#include <gtest/gtest.h>

#include <array>

#include "gltf_builder/gltf_builder.hpp"
#include "support/scene_file.hpp"
#include "render/pipeline.hpp"
#include "scene/scene_manager.hpp"
#include "support/gl_test.hpp"
#include "support/test_scene.hpp"

namespace veltrane::testing {
namespace {

using tools::GltfBuilder;

using Layer = Output<Texture> DeferredPbrGeometryPass::*;

// Field order, which is also the order of the texture units.
constexpr std::array<Layer, 6> FIELD_ORDER{
    &DeferredPbrGeometryPass::world_positions, &DeferredPbrGeometryPass::view_positions,
    &DeferredPbrGeometryPass::world_normals,   &DeferredPbrGeometryPass::view_normals,
    &DeferredPbrGeometryPass::albedo,          &DeferredPbrGeometryPass::ao_roughness_metalness,
};

// One integer read back by a glGet* query whose last argument receives it.
template <class Query, class... Args>
GLint gl_int(Query query, Args... args) {
  // Starts at 0 so a query that writes nothing reads back as 0.
  GLint value = 0;
  query(args..., &value);
  return value;
}

// GL name of the texture or renderbuffer attached at the given point of the framebuffer.
GLint attached_name(GLuint frame_buffer, GLenum point) {
  return gl_int(glGetNamedFramebufferAttachmentParameteriv, frame_buffer, point,
                GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME);
}

class GeometryPassTest : public GlTest {
 protected:
  std::unique_ptr<DeferredPbrGeometryPass> create() {
    auto pass = DeferredPbrGeometryPass::create();
    // ADD_FAILURE records the error without ending the test; callers then assert on the returned
    // pointer.
    if (!pass) ADD_FAILURE() << pass.error().report();
    return pass ? std::move(*pass) : nullptr;
  }
  // Reads the layer through the member pointer, so that layer must have storage.
  GLuint handle(const DeferredPbrGeometryPass& pass, Layer layer) { return (pass.*layer).storage->handle(); }
};

TEST_F(GeometryPassTest, LayersTakeConsecutiveUnitsAndOneNameCallWithNearestClampedSampling) {
  GlCallRecorder recorder;
  auto pass = create();
  ASSERT_TRUE(pass);
  // All six layer names come from a single glGenTextures call, so exactly one such call with count
  // 6 is expected.
  const auto generated = recorder.named("glGenTextures");
  ASSERT_EQ(generated.size(), 1u);
  EXPECT_EQ(generated[0].args[0], 6);
  EXPECT_EQ(recorder.named("glGenRenderbuffers").size(), 1u);

  // Units are compared with the first layer's unit, so the check holds whatever unit the pass
  // starts from; layer i must sit at first + i.
  const std::uint32_t first = (pass.get()->*FIELD_ORDER[0]).storage->unit();
  for (std::size_t i = 0; i < FIELD_ORDER.size(); ++i) {
    const Texture& layer = *(pass.get()->*FIELD_ORDER[i]).storage;
    SCOPED_TRACE(i);
    EXPECT_EQ(layer.unit(), first + i);
    EXPECT_EQ(layer.target(), TextureTarget::Texture2D);
    // Each layer must use nearest filtering, edge clamping and a single mip level.
    EXPECT_EQ(gl_int(glGetTextureParameteriv, layer.handle(), GL_TEXTURE_MIN_FILTER), GL_NEAREST);
    EXPECT_EQ(gl_int(glGetTextureParameteriv, layer.handle(), GL_TEXTURE_MAG_FILTER), GL_NEAREST);
    EXPECT_EQ(gl_int(glGetTextureParameteriv, layer.handle(), GL_TEXTURE_WRAP_S), GL_CLAMP_TO_EDGE);
    EXPECT_EQ(gl_int(glGetTextureParameteriv, layer.handle(), GL_TEXTURE_WRAP_T), GL_CLAMP_TO_EDGE);
    EXPECT_EQ(gl_int(glGetTextureParameteriv, layer.handle(), GL_TEXTURE_MAX_LEVEL), 0);
  }
}

TEST_F(GeometryPassTest, ResizeRespecifiesTheSameObjectsAtTheNewSize) {
  auto pass = create();
  ASSERT_TRUE(pass);
  // Handles are recorded before any resize so each resize can be compared against them.
  const GLuint depth = pass->depth.storage->handle();
  std::array<GLuint, 6> names{};
  for (std::size_t i = 0; i < FIELD_ORDER.size(); ++i) names[i] = handle(*pass, FIELD_ORDER[i]);

  // Growing to 32x16 and then shrinking to 8x4 covers both directions.
  for (const auto [width, height] : {std::pair{32, 16}, std::pair{8, 4}}) {
    pass->resize(width, height);
    // World positions keep 32-bit floats; the other five layers are half floats.
    const std::array<GLint, 6> formats{GL_RGBA32F, GL_RGBA16F, GL_RGBA16F, GL_RGBA16F, GL_RGBA16F, GL_RGBA16F};
    for (std::size_t i = 0; i < FIELD_ORDER.size(); ++i) {
      SCOPED_TRACE(i);
      // The texture name must survive the resize: the image is re-specified, not replaced by a new
      // object.
      EXPECT_EQ(handle(*pass, FIELD_ORDER[i]), names[i]);
      EXPECT_EQ(gl_int(glGetTextureLevelParameteriv, names[i], 0, GL_TEXTURE_INTERNAL_FORMAT), formats[i]);
      EXPECT_EQ(gl_int(glGetTextureLevelParameteriv, names[i], 0, GL_TEXTURE_WIDTH), width);
      EXPECT_EQ(gl_int(glGetTextureLevelParameteriv, names[i], 0, GL_TEXTURE_HEIGHT), height);
    }
    EXPECT_EQ(pass->depth.storage->handle(), depth);
    EXPECT_EQ(gl_int(glGetNamedRenderbufferParameteriv, depth, GL_RENDERBUFFER_INTERNAL_FORMAT), GL_DEPTH_COMPONENT);
    EXPECT_EQ(gl_int(glGetNamedRenderbufferParameteriv, depth, GL_RENDERBUFFER_WIDTH), width);
    EXPECT_EQ(gl_int(glGetNamedRenderbufferParameteriv, depth, GL_RENDERBUFFER_HEIGHT), height);
  }
}

class GeometryPipelineTest : public GeometryPassTest {
 protected:
  void SetUp() override {
    GeometryPassTest::SetUp();
    pipeline.emplace(manager);
    auto pass = create();
    ASSERT_TRUE(pass);
    // The raw pointer is taken before the move because `pass` is null afterwards; the pass itself
    // is then held by the pipeline.
    geometry = pass.get();
    frame_buffer = pipeline->add_pass(std::move(pass));
    handle_ = frame_buffer->read()->handle();
  }

  Shared<SceneManager> manager = scene_manager_with_empty_scene();
  std::optional<RenderPipeline> pipeline;
  DeferredPbrGeometryPass* geometry = nullptr;
  std::optional<Shared<FrameBuffer>> frame_buffer;
  GLuint handle_ = 0;
};

TEST_F(GeometryPipelineTest, ColourAttachmentIIsWrittenByFragmentOutputI) {
  // prepare must succeed before the attachments can be inspected.
  ASSERT_TRUE(pipeline->prepare(16, 8));
  // Locations of fragWorldPosition, fragWorldNormal, fragAlbedo,
  // fragAoRoughnessMetalness, fragViewPosition and fragViewNormal.
  const std::array<Layer, 6> by_location{
      &DeferredPbrGeometryPass::world_positions, &DeferredPbrGeometryPass::world_normals,
      &DeferredPbrGeometryPass::albedo,          &DeferredPbrGeometryPass::ao_roughness_metalness,
      &DeferredPbrGeometryPass::view_positions,  &DeferredPbrGeometryPass::view_normals,
  };
  const auto check = [&] {
    for (std::size_t i = 0; i < by_location.size(); ++i) {
      SCOPED_TRACE(i);
      // Colour attachment i must hold the layer written by fragment output location i, and draw
      // buffer i must route to that attachment.
      EXPECT_EQ(attached_name(handle_, static_cast<GLenum>(GL_COLOR_ATTACHMENT0 + i)),
                static_cast<GLint>(handle(*geometry, by_location[i])));
      GLint draw_buffer = 0;
      // GL_DRAW_BUFFERi is framebuffer state, so the framebuffer is bound for drawing before it is
      // queried.
      glBindFramebuffer(GL_DRAW_FRAMEBUFFER, handle_);
      glGetIntegerv(static_cast<GLenum>(GL_DRAW_BUFFER0 + i), &draw_buffer);
      EXPECT_EQ(draw_buffer, static_cast<GLint>(GL_COLOR_ATTACHMENT0 + i));
    }
    EXPECT_EQ(attached_name(handle_, GL_DEPTH_ATTACHMENT), static_cast<GLint>(geometry->depth.storage->handle()));
    EXPECT_EQ(glCheckNamedFramebufferStatus(handle_, GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    const std::vector<Attachment> records{Attachment::Color(0), Attachment::Color(1), Attachment::Color(2),
                                          Attachment::Color(3), Attachment::Color(4), Attachment::Color(5),
                                          Attachment::Depth};
    EXPECT_EQ(frame_buffer->read()->attachments(), records);
  };
  check();
  // A window resize re-specifies the images in place: the attachments hold.
  pipeline->resize(24, 12);
  check();
  // World positions, first in location order, take the new width of 24.
  EXPECT_EQ(gl_int(glGetTextureLevelParameteriv, handle(*geometry, by_location[0]), 0, GL_TEXTURE_WIDTH), 24);
}

TEST_F(GeometryPipelineTest, SceneWithoutObjectsLeavesTheClearValues) {
  ASSERT_TRUE(pipeline->prepare(8, 4));
  pipeline->draw({}, {});
  for (const Layer layer : FIELD_ORDER)
    for (const float value : read_texture_floats(handle(*geometry, layer), GL_RGB, 3)) ASSERT_EQ(value, 0.0f);
  std::array<float, 32> depth{};
  glBindFramebuffer(GL_READ_FRAMEBUFFER, handle_);
  // All 8 x 4 = 32 depth values must be the far value 1.0.
  glReadPixels(0, 0, 8, 4, GL_DEPTH_COMPONENT, GL_FLOAT, depth.data());
  for (const float value : depth) EXPECT_EQ(value, 1.0f);
}

// Two nodes share one triangle that covers the whole viewport once scaled by
// (2, 1, 1): the first is drawn by every pass, the second, nearer, only by
// the particle pass. The scene has no camera, so view and projection stay the
// identity and clip space is world space.
std::string write_triangle_scene() {
  GltfBuilder gltf;
  // Scaled by (2, 1, 1), the corners become (-1, -1), (3, -1), (-1, 3), a triangle that covers the
  // whole [-1, 1] square, all at z = 0.25.
  const int positions = gltf.floats({-0.5f, -1, 0.25f, 1.5f, -1, 0.25f, -0.5f, 3, 0.25f}, TINYGLTF_TYPE_VEC3, 3);
  // Normals are (1, 0, 1). With x scaled by 2, the inverse transpose scales x by 1/2, giving the
  // (0.5, 0, 1) expected below.
  const int normals = gltf.floats({1, 0, 1, 1, 0, 1, 1, 0, 1}, TINYGLTF_TYPE_VEC3, 3);
  const std::vector<std::uint16_t> index_data{0, 1, 2};
  const int indices = gltf.accessor(gltf.view(index_data.data(), sizeof(std::uint16_t) * 3),
                                    TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT, TINYGLTF_TYPE_SCALAR, 3);
  // Each call adds one material and one mesh that uses it over the shared accessors, and returns
  // the new mesh index.
  const auto add_mesh = [&](std::vector<double> albedo, double metallic, double roughness) {
    tinygltf::Material material;
    material.pbrMetallicRoughness.baseColorFactor = std::move(albedo);
    material.pbrMetallicRoughness.metallicFactor = metallic;
    material.pbrMetallicRoughness.roughnessFactor = roughness;
    gltf.model.materials.push_back(material);
    tinygltf::Primitive primitive;
    primitive.attributes = {{"POSITION", positions}, {"NORMAL", normals}};
    primitive.indices = indices;
    primitive.material = static_cast<int>(gltf.model.materials.size() - 1);
    primitive.mode = TINYGLTF_MODE_TRIANGLES;
    tinygltf::Mesh mesh;
    mesh.primitives.push_back(primitive);
    gltf.model.meshes.push_back(mesh);
    return static_cast<int>(gltf.model.meshes.size() - 1);
  };
  const int drawn = gltf.node("drawn");
  gltf.model.nodes[static_cast<std::size_t>(drawn)].mesh = add_mesh({0.25, 0.5, 0.75, 1}, 0.3, 0.6);
  gltf.model.nodes[static_cast<std::size_t>(drawn)].scale = {2, 1, 1};
  const int particles_only = gltf.node("particles only");
  auto& node = gltf.model.nodes[static_cast<std::size_t>(particles_only)];
  node.mesh = add_mesh({1, 0, 0, 1}, 1, 1);
  node.scale = {2, 1, 1};
  // The translation moves this copy to z = 0.25 - 0.75 = -0.5, nearer than the first node under
  // GL_LESS, so a geometry pass that drew it would cover the first node's values.
  node.translation = {0, 0, -0.75};
  node.extras = tinygltf::Value(tinygltf::Value::Object{{"RenderPass", tinygltf::Value(std::string("particlerenderpass"))}});
  gltf.scene({drawn, particles_only});
  return write_temp_glb(gltf, "geometry_pass_triangle");
}

TEST_F(GeometryPassTest, TriangleFillsEveryLayer) {
  auto manager = Shared<SceneManager>::make();
  manager.write()->load(write_triangle_scene());
  ASSERT_EQ(manager.read()->scenes.size(), 1u);
  RenderPipeline pipeline(manager);
  auto created = create();
  ASSERT_TRUE(created);
  const DeferredPbrGeometryPass& pass = *created;
  // The reference taken above stays valid after the move, because moving a unique_ptr hands over
  // the object without moving it.
  const GLuint frame_buffer_handle = pipeline.add_pass(std::move(created)).read()->handle();
  constexpr int SIZE = 8;
  ASSERT_TRUE(pipeline.prepare(SIZE, SIZE));
  // The start-up state of the demo, with the viewport at the pipeline's size
  // as the window's would be.
  GLint viewport[4];
  // The viewport is saved so it can be restored after the draw.
  glGetIntegerv(GL_VIEWPORT, viewport);
  glViewport(0, 0, SIZE, SIZE);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  // Back faces are culled, so the triangle's counter-clockwise winding must survive culling for
  // the layers to fill.
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  pipeline.draw({}, {});
  glDisable(GL_CULL_FACE);
  glDisable(GL_DEPTH_TEST);
  glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);

  const auto layer = [&](Layer field) { return read_texture_floats(handle(pass, field), GL_RGB, 3); };
  const auto world_positions = layer(&DeferredPbrGeometryPass::world_positions);
  const auto view_positions = layer(&DeferredPbrGeometryPass::view_positions);
  const std::vector<std::pair<std::vector<float>, std::array<float, 3>>> constant_layers{
      // The inverse transpose of the scale keeps the normal at right angles to the surface.
      {layer(&DeferredPbrGeometryPass::world_normals), {0.5f, 0, 1}},
      {layer(&DeferredPbrGeometryPass::view_normals), {0.5f, 0, 1}},
      {layer(&DeferredPbrGeometryPass::albedo), {0.25f, 0.5f, 0.75f}},
      {layer(&DeferredPbrGeometryPass::ao_roughness_metalness), {0.1f, 0.6f, 0.3f}},
  };
  // One depth value per pixel: 8 x 8 = 64.
  std::array<float, SIZE * SIZE> depth{};
  glBindFramebuffer(GL_READ_FRAMEBUFFER, frame_buffer_handle);
  glReadPixels(0, 0, SIZE, SIZE, GL_DEPTH_COMPONENT, GL_FLOAT, depth.data());
  for (int y = 0; y < SIZE; ++y)
    for (int x = 0; x < SIZE; ++x) {
      SCOPED_TRACE(::testing::Message() << "pixel " << x << "," << y);
      // The identity projection maps z = 0.25 to depth (0.25 + 1) / 2 = 0.625, the first node's
      // depth.
      EXPECT_NEAR(depth[static_cast<std::size_t>(y * SIZE + x)], 0.625f, 1e-6);
      const std::size_t at = static_cast<std::size_t>(y * SIZE + x) * 3;
      // Pixel centre in clip space, which equals world space here; for example, x = 0 gives 0.5 /
      // 8 * 2 - 1 = -0.875.
      const std::array<float, 3> position{(x + 0.5f) / SIZE * 2 - 1, (y + 0.5f) / SIZE * 2 - 1, 0.25f};
      for (std::size_t c = 0; c < 3; ++c) {
        EXPECT_NEAR(world_positions[at + c], position[c], 1e-5);
        // View positions get a looser tolerance than world positions because they are stored in
        // half floats.
        EXPECT_NEAR(view_positions[at + c], position[c], 1e-3);
      }
      for (const auto& [values, expected] : constant_layers) {
        for (std::size_t c = 0; c < 3; ++c) EXPECT_NEAR(values[at + c], expected[c], 1e-3);
      }
    }
}

}  // namespace
}  // namespace veltrane::testing

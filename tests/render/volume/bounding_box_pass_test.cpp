/*
 * Renders the volume's bounding box pass offscreen and checks what it writes. With back faces
 * culled, the positions texture holds entry points on the near faces; with front faces culled it
 * holds exit points on the far faces; and scene depth hides faces that lie behind it. SetUp
 * replaces the scene's view-projection so the box fills the centre of a 64x64 target, render()
 * draws into a frame buffer built from the pass's own images and reads them back, and texel() and
 * local() turn pixel indices into texels and box-local coordinates. Further tests cover resizing,
 * cull-mode restoration, attaching to the default frame buffer and the order in which release
 * deletes GL objects.
 */
#include "render/volume/bounding_box_pass.hpp"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "render/volume/volume_model_matrix.hpp"
#include "support/render_target.hpp"
#include "support/volume_pass_fixture.hpp"

namespace veltrane {
namespace {

using testing::RenderTarget;

// Width and height of the render target: the halved projection puts the box over pixels 16 to 47
// on each axis.
constexpr int SIZE = 64;

class BoundingBoxPassTest : public testing::VolumePassTest {
 protected:
  void SetUp() override {
    VolumePassTest::SetUp();
    // Box-local coordinates to clip space, halved: the box covers the central
    // 32x32 pixels, its +z face nearest (clip z = -0.25 there).
    const glm::vec3 translation = volume_model_matrix()[3];
    scene.view_project_matrix =
        glm::scale(glm::mat4(1.0f), glm::vec3(0.5f, 0.5f, -0.25f) / VOLUME_BOX_SIZE) *
        glm::translate(glm::mat4(1.0f), -translation);
  }

  std::unique_ptr<VolumeBoundingBoxPass> make_pass(CullFace culling) {
    auto pass = VolumeBoundingBoxPass::create(volume_info(nullptr), culling);
    // EXPECT rather than ASSERT because gtest's fatal assertions only work in functions returning
    // void; the caller's ASSERT_TRUE on the nullptr returned below stops the test instead.
    EXPECT_TRUE(pass.has_value()) << pass.error().report();
    return pass ? std::move(*pass) : nullptr;
  }

  // Draws the pass into its own frame buffer after clearing it to black, the
  // depth to `depth`, and returns the positions texture's texels.
  std::vector<float> render(VolumeBoundingBoxPass& pass, float depth = 1.0f) {
    // A local frame buffer that only references the pass's positions and depth images, which the
    // pass still owns after this function returns.
    FrameBuffer frame_buffer;
    pass.resize(SIZE, SIZE);
    pass.attach(frame_buffer);
    frame_buffer.update_draw_buffers();
    glBindFramebuffer(GL_FRAMEBUFFER, frame_buffer.handle());
    glViewport(0, 0, SIZE, SIZE);
    glClearColor(0, 0, 0, 0);
    // The default of 1.0 lets every box fragment through the depth test; a nearer value lets the
    // scene hide faces behind it.
    glClearDepth(depth);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    pass.draw(context(RenderPass::VolumeBoundingBoxPass));
    // Unbinds before reading back, so the read uses the texture itself rather than the frame
    // buffer.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return testing::read_texture_floats(pass.positions.storage->handle(), GL_RGB, 3);
  }

  static glm::vec3 texel(const std::vector<float>& texels, int x, int y) {
    // Row-major with three floats per RGB texel, e.g. (47, 47) starts at (47 * 64 + 47) * 3 =
    // 9165.
    const auto at = static_cast<std::size_t>(y * SIZE + x) * 3;
    return {texels[at], texels[at + 1], texels[at + 2]};
  }

  // Box-local coordinate of a pixel centre along x or y.
  static float local(int pixel) { return ((pixel + 0.5f) / (SIZE / 2.0f) - 1.0f) * 2.0f; }
};

TEST_F(BoundingBoxPassTest, FrontFacesGiveEntryPointsUpToTheFarCorner) {
  auto pass = make_pass(CullFace::Back);
  ASSERT_TRUE(pass);
  auto texels = render(*pass);
  // The +z face: (x, y, 1) becomes (x + 0.5, 1.5, 0.5 - y); its corner
  // (+1, +1, +1) is (1.5, 1.5, -0.5).
  for (auto [x, y] : {std::pair{47, 47}, std::pair{16, 16}, std::pair{30, 40}}) {
    glm::vec3 expected(local(x) + 0.5f, 1.5f, 0.5f - local(y));
    glm::vec3 value = texel(texels, x, y);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(value[c], expected[c], 2e-3f) << x << "," << y;
  }
  // Pixel 47 is at local 0.96875, so x = 1.46875 and z = -0.46875, each within 0.07 of the far
  // corner.
  EXPECT_NEAR(texel(texels, 47, 47).x, 1.5f, 0.07f);
  EXPECT_NEAR(texel(texels, 47, 47).z, -0.5f, 0.07f);
  // Pixels outside the box keep the black clear colour.
  EXPECT_EQ(texel(texels, 0, 0), glm::vec3(0.0f));
  // x = 50 lies past pixel 47, the box's last column.
  EXPECT_EQ(texel(texels, 50, 30), glm::vec3(0.0f));
}

TEST_F(BoundingBoxPassTest, BackFacesGiveExitPointsDownToTheNearCorner) {
  auto pass = make_pass(CullFace::Front);
  ASSERT_TRUE(pass);
  auto texels = render(*pass);
  // The -z face: (x, y, -1) becomes (x + 0.5, -0.5, 0.5 - y); its corner
  // (-1, -1, -1) is (-0.5, -0.5, 1.5).
  for (auto [x, y] : {std::pair{16, 16}, std::pair{47, 47}, std::pair{20, 33}}) {
    glm::vec3 expected(local(x) + 0.5f, -0.5f, 0.5f - local(y));
    glm::vec3 value = texel(texels, x, y);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(value[c], expected[c], 2e-3f) << x << "," << y;
  }
  EXPECT_EQ(texel(texels, 63, 63), glm::vec3(0.0f));
}

TEST_F(BoundingBoxPassTest, BackFacesBehindSceneDepthAreNotWritten) {
  auto pass = make_pass(CullFace::Front);
  ASSERT_TRUE(pass);
  // The back face lies at window depth 0.625: scene depth 0.5 hides it.
  auto texels = render(*pass, 0.5f);
  // The centre and an off-centre pixel both stay black, so no back-face fragment is written.
  EXPECT_EQ(texel(texels, 32, 32), glm::vec3(0.0f));
  EXPECT_EQ(texel(texels, 20, 40), glm::vec3(0.0f));
}

TEST_F(BoundingBoxPassTest, ResizeRespecifiesBothImagesAndKeepsTheirNames) {
  auto pass = make_pass(CullFace::Back);
  ASSERT_TRUE(pass);
  const GLuint texture = pass->positions.storage->handle();
  const GLuint depth = pass->depth.storage->handle();
  for (auto [w, h] : {std::pair{96, 54}, std::pair{40, 30}}) {
    pass->resize(w, h);
    // glGetTexLevelParameteriv queries the bound texture, so each image is bound before it is
    // queried.
    pass->positions.storage->bind();
    GLint format = 0, width = 0, height = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    EXPECT_EQ(format, GL_RGB16F);
    EXPECT_EQ(std::pair(width, height), std::pair(w, h));
    pass->depth.storage->bind();
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_WIDTH, &width);
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_HEIGHT, &height);
    EXPECT_EQ(std::pair(width, height), std::pair(w, h));
  }
  // The handles must survive resizes, so frame buffers that already reference them stay valid.
  EXPECT_EQ(pass->positions.storage->handle(), texture);
  EXPECT_EQ(pass->depth.storage->handle(), depth);
}

TEST_F(BoundingBoxPassTest, CullModeIsChangedOnlyWhenItDiffersAndRestored) {
  for (CullFace culling : {CullFace::Back, CullFace::Front}) {
    auto pass = make_pass(culling);
    ASSERT_TRUE(pass);
    pass->resize(8, 8);
    // With the mode set to back beforehand, a back-culling pass needs no glCullFace call, while a
    // front-culling pass must set front and then restore back.
    glCullFace(GL_BACK);
    testing::GlCallRecorder recorder;
    pass->draw(context(RenderPass::VolumeBoundingBoxPass));
    auto calls = recorder.named("glCullFace");
    if (culling == CullFace::Back) {
      EXPECT_TRUE(calls.empty());
    } else {
      ASSERT_EQ(calls.size(), 2u);
      EXPECT_EQ(calls[0].args[0], GL_FRONT);
      EXPECT_EQ(calls[1].args[0], GL_BACK);
    }
    EXPECT_EQ(get_integer(GL_CULL_FACE_MODE), GL_BACK);
    EXPECT_EQ(recorder.named("glDrawElements").size(), 1u);
  }
}

TEST_F(BoundingBoxPassTest, AttachingToTheDefaultFrameBufferOnlyRecordsThePoints) {
  auto pass = make_pass(CullFace::Back);
  ASSERT_TRUE(pass);
  pass->resize(8, 8);
  FrameBuffer window = FrameBuffer::default_frame_buffer();
  testing::GlCallRecorder recorder;
  pass->attach(window);
  // Attaching twice still leaves exactly two attachments, so a repeat does not add duplicates.
  pass->attach(window);
  EXPECT_TRUE(recorder.named("glFramebufferTexture2D").empty());
  EXPECT_TRUE(recorder.named("glFramebufferRenderbuffer").empty());
  ASSERT_EQ(window.attachments().size(), 2u);
  EXPECT_EQ(window.attachments()[0], Attachment::Color(0));
  EXPECT_EQ(window.attachments()[1], Attachment::Depth);
}

// The pass holds the last share of the density texture, so releasing its
// volume deletes that texture: after the program.
TEST_F(BoundingBoxPassTest, ReleaseDeletesPositionsDepthAndProgramThenTheVolume) {
  // A bare 3D texture whose only share, after the move below, is the one held by the pass.
  auto density = std::make_shared<Texture>(TextureTarget::Texture3D);
  const GLuint density_name = density->handle();
  auto created = VolumeBoundingBoxPass::create(volume_info(std::move(density)), CullFace::Back);
  ASSERT_TRUE(created.has_value()) << created.error().report();
  auto pass = std::move(*created);
  render(*pass);
  // The expected handles are collected before the reset, because they can no longer be read from
  // the pass once it has been destroyed.
  const std::vector<std::pair<std::string, GLuint>> expected{
      {"glDeleteTextures", pass->positions.storage->handle()},
      {"glDeleteRenderbuffers", pass->depth.storage->handle()},
      {"glDeleteProgram", pass->shader.program.handle()},
      {"glDeleteTextures", density_name}};
  testing::GlCallRecorder recorder;
  pass.reset();
  EXPECT_EQ(recorder.deletions(), expected);
}

}  // namespace
}  // namespace veltrane

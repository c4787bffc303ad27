/*
 * Tests BlitAttachmentPass, which copies one attachment between frame buffers with
 * glBlitNamedFramebuffer. Source and target rectangles come from the size given to resize, or from
 * the attached source or target storage when one is passed. The tests build frame buffers with
 * Target, fill them with known colour or depth, draw the pass once, and read back pixels or
 * recorded GL calls. They cover scaling with each filter, storage size queries after each resize,
 * mask and filter per attachment, and depth reaching the window.
 */
#include "render/blit.hpp"

#include <gtest/gtest.h>

#include <GLFW/glfw3.h>

#include <array>

#include "buffer/render_buffer.hpp"
#include "buffer/texture.hpp"
#include "mesh/screen_triangle.hpp"
#include "mesh/simple.hpp"
#include "support/gl_test.hpp"
#include "support/test_scene.hpp"

namespace veltrane::testing {
namespace {

// A frame buffer object with an RGBA32F colour texture and/or a depth render
// buffer of the given size.
struct Target {
  Target(GLsizei width, GLsizei height, bool with_colour, bool with_depth,
         GLenum depth_format = GL_DEPTH_COMPONENT) {
    // All attachments are made while holding one write guard. Draw buffers are updated only after
    // both are attached.
    auto guard = frame_buffer.write();
    if (with_colour) {
      colour = std::make_shared<Texture>(TextureTarget::Texture2D);
      colour->allocate_2d(GL_RGBA32F, width, height, GL_RGBA, GL_FLOAT);
      guard->attach(*colour, Attachment::Color(0), GL_FRAMEBUFFER);
    }
    if (with_depth) {
      depth = std::make_shared<RenderBuffer>();
      depth->storage(depth_format, width, height);
      // A combined depth-stencil format must go on the depth-and-stencil attachment point. Plain
      // depth formats use the depth point.
      const Attachment point =
          depth_format == GL_DEPTH24_STENCIL8 ? Attachment::DepthAndStencil : Attachment::Depth;
      guard->attach_render_buffer(*depth, point, GL_FRAMEBUFFER);
    }
    guard->update_draw_buffers();
    handle = guard->handle();
  }

  Shared<FrameBuffer> frame_buffer = Shared<FrameBuffer>::make();
  std::shared_ptr<Texture> colour;
  std::shared_ptr<RenderBuffer> depth;
  GLuint handle = 0;
};

std::vector<float> read_depth(GLuint frame_buffer, GLsizei width, GLsizei height) {
  // One float per pixel, read row by row from the bottom-left corner as glReadPixels returns it.
  std::vector<float> depth(static_cast<std::size_t>(width * height));
  glBindFramebuffer(GL_READ_FRAMEBUFFER, frame_buffer);
  glReadPixels(0, 0, width, height, GL_DEPTH_COMPONENT, GL_FLOAT, depth.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  return depth;
}

// Clears the left half of a frame buffer's depth to `left`, the right half to `right`.
void clear_depth_halves(GLuint frame_buffer, GLsizei width, GLsizei height, float left, float right) {
  glBindFramebuffer(GL_FRAMEBUFFER, frame_buffer);
  // The clear respects the scissor box, so each clear touches only its half. For odd widths the
  // right half gets the extra column.
  glEnable(GL_SCISSOR_TEST);
  glScissor(0, 0, width / 2, height);
  glClearNamedFramebufferfv(frame_buffer, GL_DEPTH, 0, &left);
  glScissor(width / 2, 0, width - width / 2, height);
  glClearNamedFramebufferfv(frame_buffer, GL_DEPTH, 0, &right);
  glDisable(GL_SCISSOR_TEST);
}

class BlitTest : public GlTest {
 protected:
  void SetUp() override {
    // The base setup runs first. The screen triangle and cube are made after it, because the
    // drawing context needs them.
    GlTest::SetUp();
    triangle.emplace();
    cube.emplace(SimpleMesh::cube());
  }
  void draw(BlitAttachmentPass& blit) {
    const auto scenes = manager.read();
    // Draws with the first scene of the manager and empty remaining context fields. The pass only
    // uses the blit.
    blit.draw(DrawContext{scenes->scenes[0], *triangle, *cube, {}, {}, RenderPass::BlitAttachmentPass});
  }

  Shared<SceneManager> manager = scene_manager_with_empty_scene();
  std::optional<ScreenTriangle> triangle;
  std::optional<SimpleMesh> cube;
};

TEST_F(BlitTest, WithoutStoragesCopiesOneToOneAtTheResizedSize) {
  constexpr GLsizei W = 8, H = 4;
  Target source(W, H, true, false), target(W, H, true, false);
  std::vector<float> pixels;
  // 32 distinct pixels with values i/32 in [0, 1), so any reordering or filtering shows as a
  // mismatch in the exact compare.
  for (int i = 0; i < W * H; ++i) pixels.insert(pixels.end(), {i / 32.0f, 1.0f - i / 32.0f, 0.5f, 1.0f});
  source.colour->upload_2d(GL_RGBA32F, W, H, GL_RGBA, GL_FLOAT, pixels.data());

  BlitAttachmentPass blit(Attachment::Color(0), source.frame_buffer, target.frame_buffer);
  blit.resize(W, H);
  draw(blit);
  EXPECT_EQ(blit.source_rect, (Rectangle{0, 0, W, H}));
  EXPECT_EQ(blit.target_rect, (Rectangle{0, 0, W, H}));
  EXPECT_EQ(read_texture_floats(target.colour->handle(), GL_RGBA, 4), pixels);
}

TEST_F(BlitTest, DepthIsScaledDownIntoTheTargetStorageWithNearestFiltering) {
  constexpr GLsizei W = 48, H = 24;
  // Only the target passes its storage, so the target rectangle is that storage's 16 by 8. The
  // source rectangle comes from resize.
  Target source(W, H, false, true), target(W / 3, H / 3, false, true);
  clear_depth_halves(source.handle, W, H, 0.25f, 0.75f);

  BlitAttachmentPass blit(Attachment::Depth, source.frame_buffer, target.frame_buffer, nullptr, target.depth);
  blit.resize(W, H);
  draw(blit);
  EXPECT_EQ(blit.source_rect, (Rectangle{0, 0, W, H}));
  EXPECT_EQ(blit.target_rect, (Rectangle{0, 0, W / 3, H / 3}));
  const auto depth = read_depth(target.handle, W / 3, H / 3);
  for (int y = 0; y < H / 3; ++y)
    for (int x = 0; x < W / 3; ++x)
      EXPECT_NEAR(depth[static_cast<std::size_t>(y * (W / 3) + x)], x < W / 6 ? 0.25f : 0.75f, 1e-6)
          << x << "," << y;
}

TEST_F(BlitTest, ColourIsScaledUpFromTheSourceStorageWithLinearFiltering) {
  Target source(2, 1, true, false), target(8, 1, true, false);
  const std::array<float, 8> black_white{0, 0, 0, 1, 1, 1, 1, 1};
  source.colour->upload_2d(GL_RGBA32F, 2, 1, GL_RGBA, GL_FLOAT, black_white.data());

  // The source rectangle comes from the 2 by 1 storage. The target has no storage passed, so it
  // uses the resize size of 8 by 1.
  BlitAttachmentPass blit(Attachment::Color(0), source.frame_buffer, target.frame_buffer, source.colour);
  blit.resize(8, 1);
  draw(blit);
  EXPECT_EQ(blit.source_rect, (Rectangle{0, 0, 2, 1}));
  const auto out = read_texture_floats(target.colour->handle(), GL_RED, 1);
  ASSERT_EQ(out.size(), 8u);
  EXPECT_FLOAT_EQ(out.front(), 0.0f);
  EXPECT_FLOAT_EQ(out.back(), 1.0f);
  // Linear filtering blends between the two texels in the middle.
  EXPECT_GT(out[3], 0.0f);
  EXPECT_LT(out[3], 1.0f);
  EXPECT_LT(out[3], out[4]);
}

TEST_F(BlitTest, StoragesAreMeasuredOnceAfterEachResize) {
  Target source(6, 6, true, false), target(3, 3, true, false);
  BlitAttachmentPass blit(Attachment::Color(0), source.frame_buffer, target.frame_buffer, source.colour,
                          target.colour);
  const auto size_queries = [](const GlCallRecorder& recorder) {
    return recorder.named("glGetTexLevelParameteriv").size();
  };
  blit.resize(6, 6);
  {
    GlCallRecorder recorder;
    draw(blit);
    // The first draw after a resize queries width and height of each passed storage.
    EXPECT_EQ(size_queries(recorder), 4u);  // width and height of both storages
  }
  {
    GlCallRecorder recorder;
    draw(blit);
    draw(blit);
    // Later draws reuse the measured rectangles and issue only the blit.
    EXPECT_EQ(size_queries(recorder), 0u);
    EXPECT_EQ(recorder.names(), (std::vector<std::string>{"glBlitNamedFramebuffer", "glBlitNamedFramebuffer"}));
  }
  // The owners re-specify their storages in their own resize.
  source.colour->allocate_2d(GL_RGBA32F, 4, 2, GL_RGBA, GL_FLOAT);
  // Resizing the pass marks the storages for remeasuring, so the next draw picks up the new 4 by 2
  // source. The 3 by 3 target is unchanged.
  blit.resize(4, 2);
  {
    GlCallRecorder recorder;
    draw(blit);
    EXPECT_EQ(size_queries(recorder), 4u);
    const auto blits = recorder.named("glBlitNamedFramebuffer");
    ASSERT_EQ(blits.size(), 1u);
    EXPECT_EQ(blits[0].args, (std::vector<double>{static_cast<double>(source.handle),
                                                  static_cast<double>(target.handle), 0, 0, 4, 2, 0, 0, 3,
                                                  3, GL_COLOR_BUFFER_BIT, GL_LINEAR}));
  }
}

struct MaskCase {
  const char* label;
  Attachment attachment;
  double mask;
  double filter;
};
// Prints only the label, so failure messages name the case instead of dumping its fields.
void PrintTo(const MaskCase& c, std::ostream* os) { *os << c.label; }

class BlitMask : public BlitTest, public ::testing::WithParamInterface<MaskCase> {};

TEST_P(BlitMask, MaskAndFilterFollowTheAttachment) {
  // Both depth and stencil exist (GL_DEPTH24_STENCIL8), so every attachment in the cases has
  // something to blit.
  Target source(4, 4, true, true, GL_DEPTH24_STENCIL8), target(4, 4, true, true, GL_DEPTH24_STENCIL8);
  BlitAttachmentPass blit(GetParam().attachment, source.frame_buffer, target.frame_buffer);
  blit.resize(4, 4);
  GlCallRecorder recorder;
  draw(blit);
  const auto blits = recorder.named("glBlitNamedFramebuffer");
  ASSERT_EQ(blits.size(), 1u);
  // Arguments 10 and 11 of glBlitNamedFramebuffer are the mask and the filter. Only colour uses
  // linear filtering.
  EXPECT_EQ(blits[0].args[10], GetParam().mask);
  EXPECT_EQ(blits[0].args[11], GetParam().filter);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BlitMask,
    ::testing::Values(MaskCase{"colour0", Attachment::Color(0), GL_COLOR_BUFFER_BIT, GL_LINEAR},
                      MaskCase{"colour1", Attachment::Color(1), GL_COLOR_BUFFER_BIT, GL_LINEAR},
                      MaskCase{"depth", Attachment::Depth, GL_DEPTH_BUFFER_BIT, GL_NEAREST},
                      MaskCase{"stencil", Attachment::Stencil, GL_STENCIL_BUFFER_BIT, GL_NEAREST},
                      MaskCase{"depth_and_stencil", Attachment::DepthAndStencil,
                               GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT, GL_NEAREST}),
    [](const auto& info) { return std::string(info.param.label); });

// The passes give their depth render buffers unsized GL_DEPTH_COMPONENT
// storage; a depth blit into the window copies nothing unless that matches
// the window's depth buffer in bits.
TEST_F(BlitTest, PassDepthReallyArrivesInTheWindow) {
  int width = 0, height = 0;
  glfwGetFramebufferSize(gl_window(), &width, &height);
  Target source(width, height, false, true);
  clear_depth_halves(source.handle, width, height, 0.25f, 0.5f);
  const float far = 1.0f;
  // The window depth is set to 1 first, so a blit that copies nothing shows as 1 instead of the
  // cleared halves.
  glClearNamedFramebufferfv(0, GL_DEPTH, 0, &far);

  BlitAttachmentPass blit(Attachment::Depth, source.frame_buffer,
                          Shared<FrameBuffer>::make(FrameBuffer::default_frame_buffer()));
  blit.resize(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height));
  draw(blit);
  const auto depth = read_depth(0, width, height);
  // The first value is bottom-left, in the 0.25 half. The last is top-right, in the 0.5 half.
  EXPECT_NEAR(depth[0], 0.25f, 1e-6);
  EXPECT_NEAR(depth.back(), 0.5f, 1e-6);
}

}  // namespace
}  // namespace veltrane::testing

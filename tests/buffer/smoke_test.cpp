/*
 * Runs one end-to-end check for each main buffer type against a live context. A 1x1 float texture
 * reads back the texel it was given, and a mapped buffer shows the values uploaded to it. A frame
 * buffer with an 8x8 colour texture and a matching depth render buffer is complete, and its clear
 * mask combines colour 0x4000 and depth 0x100 into 0x4100.
 */
#include <gtest/gtest.h>

#include <array>

#include "buffer/buffer_object.hpp"
#include "buffer/frame_buffer.hpp"
#include "buffer/render_buffer.hpp"
#include "buffer/texture.hpp"
#include "support/gl_test.hpp"

namespace veltrane {
namespace {

using testing::GlTest;
using BufferSmoke = GlTest;

TEST_F(BufferSmoke, TextureUploadReadsBack) {
  Texture texture(TextureTarget::Texture2D);
  const std::array<float, 4> texel{0.25f, 0.5f, 0.75f, 1.0f};
  texture.upload_2d(GL_RGBA32F, 1, 1, GL_RGBA, GL_FLOAT, texel.data());
  // The four RGBA32F channels are compared exactly, which works because the given values are
  // stored unchanged.
  const auto read = testing::read_texture_floats(texture.handle(), GL_RGBA, 4);
  EXPECT_EQ(read, std::vector<float>(texel.begin(), texel.end()));
}

TEST_F(BufferSmoke, BufferMapSeesUpload) {
  BufferObject<std::uint32_t> buffer(GL_ARRAY_BUFFER, GL_STATIC_DRAW);
  const std::array<std::uint32_t, 3> data{7, 8, 9};
  buffer.upload(data);
  std::vector<std::uint32_t> seen;
  // Mapping for reading alone still gets the full length set by upload, three elements.
  ASSERT_TRUE(buffer.map(GL_MAP_READ_BIT, [&](std::span<std::uint32_t> values) {
    seen.assign(values.begin(), values.end());
  }));
  EXPECT_EQ(seen, (std::vector<std::uint32_t>{7, 8, 9}));
}

TEST_F(BufferSmoke, FrameBufferWithColourAndDepthIsComplete) {
  FrameBuffer frame_buffer;
  Texture color(TextureTarget::Texture2D);
  color.allocate_2d(GL_RGBA16F, 8, 8, GL_RGBA, GL_FLOAT);
  RenderBuffer depth;
  // Depth storage matches the colour texture's 8x8 size.
  depth.storage(GL_DEPTH_COMPONENT, 8, 8);
  frame_buffer.attach(color, Attachment::Color(0), GL_FRAMEBUFFER);
  frame_buffer.attach_render_buffer(depth, Attachment::Depth, GL_FRAMEBUFFER);
  frame_buffer.update_draw_buffers();
  EXPECT_EQ(glCheckNamedFramebufferStatus(frame_buffer.handle(), GL_FRAMEBUFFER),
            static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
  EXPECT_EQ(frame_buffer.clear_mask(), static_cast<GLbitfield>(0x4100));
}

}  // namespace
}  // namespace veltrane

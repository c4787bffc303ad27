/*
 * Tests FrameBuffer, which keeps an ordered list of attachment records with one entry per
 * attachment point and derives its draw buffers and clear mask from those records. Attaching a
 * texture or render buffer binds the frame buffer and the image, records the point and, for a real
 * object, attaches the image. The default frame buffer (handle 0) records and binds but attaches
 * nothing and leaves its draw buffer alone. Other tests cover the status sentences of
 * FrameBufferStatus, the points, clear bits and names of Attachment, and when owned GL objects are
 * deleted.
 */
#include "buffer/frame_buffer.hpp"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <memory>

#include "buffer/frame_buffer_status.hpp"
#include "buffer/render_buffer.hpp"
#include "buffer/texture.hpp"
#include "core/fatal.hpp"
#include "core/shared.hpp"
#include "gl_query.hpp"

namespace veltrane {
namespace {

using testing::GlCallRecorder;
using testing::gl_integer;

class FrameBufferTest : public testing::GlTest {
 protected:
  // Makes a 2D RGBA16F texture with storage but no data, 4x4 unless sized otherwise; it is shared
  // so tests can keep it alive beside the frame buffer.
  std::shared_ptr<Texture> color_texture(GLsizei width = 4, GLsizei height = 4) {
    auto texture = std::make_shared<Texture>(TextureTarget::Texture2D);
    texture->allocate_2d(GL_RGBA16F, width, height, GL_RGBA, GL_FLOAT);
    return texture;
  }
};

// The draw buffers OpenGL holds for a frame buffer object.
std::vector<GLenum> draw_buffers(const FrameBuffer& frame_buffer) {
  // GL_DRAW_BUFFERi is read from the bound draw frame buffer, so the object is bound there first.
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, frame_buffer.handle());
  std::vector<GLenum> out;
  // Reads up to eight draw buffer slots and stops at the first GL_NONE after slot 0; slot 0 is
  // always kept, so a frame buffer with no colour output reports {GL_NONE}.
  for (GLenum i = 0; i < 8; ++i) {
    const auto buffer = static_cast<GLenum>(gl_integer(GL_DRAW_BUFFER0 + i));
    if (buffer == GL_NONE && i > 0) break;
    out.push_back(buffer);
  }
  return out;
}

// Asks OpenGL which object name is attached at the attachment's point, reading the frame buffer by
// name with no binding.
GLint attached_name(const FrameBuffer& frame_buffer, Attachment attachment) {
  GLint name = 0;
  glGetNamedFramebufferAttachmentParameteriv(frame_buffer.handle(), attachment.point(),
                                             GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &name);
  return name;
}

// One scenario for the record list: the attachments made in order, then the records, draw buffers
// and clear mask expected from them.
struct RecordCase {
  const char* name;
  std::vector<Attachment> attached;  // in order; Depth goes through a render buffer
  std::vector<Attachment> records;
  std::vector<GLenum> draw_buffers;
  GLbitfield clear_mask;
};

class FrameBufferRecords : public FrameBufferTest, public ::testing::WithParamInterface<RecordCase> {};

// Depth attachments share one render buffer with 4x4 depth storage so that every case is complete;
// each colour attachment gets a fresh texture, kept in textures so it outlives the checks.
TEST_P(FrameBufferRecords, KeepOneRecordPerPointInOrderOfFirstAttachment) {
  const auto& c = GetParam();
  FrameBuffer frame_buffer;
  RenderBuffer depth;
  depth.storage(GL_DEPTH_COMPONENT, 4, 4);
  std::vector<std::shared_ptr<Texture>> textures;
  for (const auto& attachment : c.attached) {
    if (attachment == Attachment::Depth) {
      frame_buffer.attach_render_buffer(depth, attachment, GL_FRAMEBUFFER);
    } else {
      textures.push_back(color_texture());
      frame_buffer.attach(*textures.back(), attachment, GL_FRAMEBUFFER);
      // Each colour attach must actually reach OpenGL: the point now names the latest texture,
      // even when that texture replaces an earlier one at the same point.
      EXPECT_EQ(attached_name(frame_buffer, attachment), static_cast<GLint>(textures.back()->handle()));
    }
  }
  EXPECT_EQ(frame_buffer.attachments(), c.records);
  // Draw buffers are applied only on request, after all attachments, and list the colour records
  // in record order.
  frame_buffer.update_draw_buffers();
  EXPECT_EQ(draw_buffers(frame_buffer), c.draw_buffers);
  EXPECT_EQ(frame_buffer.clear_mask(), c.clear_mask);
  EXPECT_EQ(glCheckNamedFramebufferStatus(frame_buffer.handle(), GL_FRAMEBUFFER),
            static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
}

// Attachment::Color is used as a function from index to attachment, as in C(3).
const auto C = Attachment::Color;
constexpr GLenum A0 = GL_COLOR_ATTACHMENT0;

// Attaching Color(0) twice keeps one record. Six colours keep their order, and Color(3) attached
// before Color(0) stays first. Depth alone gives draw buffers {GL_NONE} and mask 0x100. In
// reattach_keeps_order the repeated Color(1) and Depth keep their first places, giving records
// Color(1), Depth, Color(0), draw buffers for Color(1) then Color(0), and a mask of 0x4000 | 0x100
// = 0x4100, the colour and depth clear bits listed in the Attachment test.
INSTANTIATE_TEST_SUITE_P(
    Cases, FrameBufferRecords,
    ::testing::Values(
        RecordCase{"same_point_twice", {C(0), C(0)}, {C(0)}, {A0}, 0x4000},
        RecordCase{"six_in_order",
                   {C(0), C(1), C(2), C(3), C(4), C(5)},
                   {C(0), C(1), C(2), C(3), C(4), C(5)},
                   {A0, A0 + 1, A0 + 2, A0 + 3, A0 + 4, A0 + 5},
                   0x4000},
        RecordCase{"later_index_first", {C(3), C(0)}, {C(3), C(0)}, {A0 + 3, A0}, 0x4000},
        RecordCase{"depth_only", {Attachment::Depth}, {Attachment::Depth}, {GL_NONE}, 0x100},
        RecordCase{"reattach_keeps_order",
                   {C(1), Attachment::Depth, C(1), C(0), Attachment::Depth},
                   {C(1), Attachment::Depth, C(0)},
                   {A0 + 1, A0},
                   0x4100}),
    [](const auto& info) { return std::string(info.param.name); });

// attach leaves state behind: the frame buffer stays bound on the given target, and the texture
// stays bound on its own unit, which is left active.
TEST_F(FrameBufferTest, AttachLeavesFrameBufferAndImageBound) {
  FrameBuffer frame_buffer;
  auto texture = color_texture();
  RenderBuffer depth;
  depth.storage(GL_DEPTH_COMPONENT, 4, 4);
  frame_buffer.attach(*texture, Attachment::Color(0), GL_FRAMEBUFFER);
  // Binding GL_FRAMEBUFFER also sets the draw binding, which is what is read back here.
  EXPECT_EQ(gl_integer(GL_DRAW_FRAMEBUFFER_BINDING), static_cast<GLint>(frame_buffer.handle()));
  EXPECT_EQ(gl_integer(GL_ACTIVE_TEXTURE), static_cast<GLint>(GL_TEXTURE0 + texture->unit()));
  EXPECT_EQ(gl_integer(GL_TEXTURE_BINDING_2D), static_cast<GLint>(texture->handle()));
  // Clearing the render buffer binding first lets the later check show that attach_render_buffer
  // itself binds depth.
  glBindRenderbuffer(GL_RENDERBUFFER, 0);
  GlCallRecorder recorder;
  frame_buffer.attach_render_buffer(depth, Attachment::Depth, GL_FRAMEBUFFER);
  // For a render buffer the order is: bind the frame buffer, bind the render buffer, then attach.
  EXPECT_EQ(recorder.names(),
            (std::vector<std::string>{"glBindFramebuffer", "glBindRenderbuffer", "glFramebufferRenderbuffer"}));
  EXPECT_EQ(gl_integer(GL_RENDERBUFFER_BINDING), static_cast<GLint>(depth.handle()));
  EXPECT_EQ(attached_name(frame_buffer, Attachment::Depth), static_cast<GLint>(depth.handle()));
}

// default_frame_buffer wraps name 0 without any call; depth needs no storage because nothing is
// ever attached to it.
TEST_F(FrameBufferTest, DefaultFrameBufferRecordsButAttachesNothing) {
  auto texture = color_texture();
  RenderBuffer depth;
  GlCallRecorder recorder;
  auto frame_buffer = FrameBuffer::default_frame_buffer();
  EXPECT_TRUE(recorder.calls().empty()) << "made without any OpenGL call";
  EXPECT_EQ(frame_buffer.handle(), 0u);
  // Attaching the same two points on three frames leaves two records, not six.
  for (int frame = 0; frame < 3; ++frame) {
    frame_buffer.attach(*texture, Attachment::Color(0), GL_FRAMEBUFFER);
    frame_buffer.attach_render_buffer(depth, Attachment::Depth, GL_FRAMEBUFFER);
  }
  const auto attach_calls = recorder.calls();
  recorder.clear();
  frame_buffer.update_draw_buffers();
  EXPECT_TRUE(recorder.calls().empty()) << "the default frame buffer keeps its draw buffer";

  EXPECT_EQ(frame_buffer.attachments(), (std::vector<Attachment>{Attachment::Color(0), Attachment::Depth}));
  // Per frame, the texture attach binds the frame buffer, the active unit and the texture, and the
  // render buffer attach binds the frame buffer and the render buffer; neither makes an attach
  // call.
  const std::vector<std::string> one_frame{"glBindFramebuffer", "glActiveTexture", "glBindTexture",
                                           "glBindFramebuffer", "glBindRenderbuffer"};
  ASSERT_EQ(attach_calls.size(), 3 * one_frame.size());
  for (std::size_t i = 0; i < attach_calls.size(); ++i) EXPECT_EQ(attach_calls[i].name, one_frame[i % 5]);
  // The first call binds name 0, the default frame buffer.
  EXPECT_EQ(attach_calls[0].args, (std::vector<double>{GL_FRAMEBUFFER, 0}));
  EXPECT_EQ(gl_integer(GL_TEXTURE_BINDING_2D), static_cast<GLint>(texture->handle()));
}

// Since the default frame buffer attaches nothing, a 3D texture is accepted without a stop.
TEST_F(FrameBufferTest, DefaultFrameBufferAcceptsAnyTarget) {
  Texture volume(TextureTarget::Texture3D);
  auto frame_buffer = FrameBuffer::default_frame_buffer();
  EXPECT_NO_THROW(frame_buffer.attach(volume, Attachment::Color(0), GL_FRAMEBUFFER));
}

// For an object, a texture target other than 2D ends in FatalStop, but the record is made before
// that, so Color(0) still appears in attachments.
TEST_F(FrameBufferTest, OnlyTwoDimensionalTexturesAttachToAnObject) {
  Texture volume(TextureTarget::Texture3D);
  FrameBuffer frame_buffer;
  EXPECT_THROW(frame_buffer.attach(volume, Attachment::Color(0), GL_FRAMEBUFFER), FatalStop);
  EXPECT_EQ(frame_buffer.attachments(), std::vector<Attachment>{Attachment::Color(0)});
}

// A multisample texture attaches through glFramebufferTexture, which takes no texture target; its
// storage comes from glTexImage2DMultisample on the bound texture.
TEST_F(FrameBufferTest, MultisampleTexturesAttachWithoutATextureTarget) {
  Texture texture(TextureTarget::Texture2DMultisample);
  texture.bind();
  glTexImage2DMultisample(GL_TEXTURE_2D_MULTISAMPLE, 4, GL_RGBA8, 4, 4, GL_TRUE);
  FrameBuffer frame_buffer;
  GlCallRecorder recorder;
  frame_buffer.attach(texture, Attachment::Color(0), GL_FRAMEBUFFER);
  EXPECT_EQ(recorder.named("glFramebufferTexture").size(), 1u);
  EXPECT_EQ(attached_name(frame_buffer, Attachment::Color(0)), static_cast<GLint>(texture.handle()));
}

// Through the FrameBufferAttachable interface, an image attaches itself to whatever frame buffer
// is bound, with a single GL call and without adding a record to any FrameBuffer.
TEST_F(FrameBufferTest, AttachablesAttachAloneAndReportTheirSize) {
  FrameBuffer frame_buffer;
  // Bound by hand because the attachables do not bind a frame buffer themselves.
  glBindFramebuffer(GL_FRAMEBUFFER, frame_buffer.handle());
  std::shared_ptr<FrameBufferAttachable> texture = color_texture(1920, 1080);
  auto render_buffer = std::make_shared<RenderBuffer>();
  render_buffer->storage(GL_DEPTH_COMPONENT, 64, 32);
  std::shared_ptr<FrameBufferAttachable> depth = render_buffer;

  GlCallRecorder recorder;
  texture->attach(Attachment::Color(0), GL_FRAMEBUFFER);
  depth->attach(Attachment::Depth, GL_FRAMEBUFFER);
  EXPECT_EQ(recorder.names(), (std::vector<std::string>{"glFramebufferTexture2D", "glFramebufferRenderbuffer"}));
  EXPECT_TRUE(frame_buffer.attachments().empty());

  // Each image is bound before its size is read: the texture reports its allocated 1920x1080 and
  // the render buffer its 64x32 storage.
  texture->bind();
  EXPECT_EQ(texture->size(), (std::pair<std::int32_t, std::int32_t>{1920, 1080}));
  depth->bind();
  EXPECT_EQ(depth->size(), (std::pair<std::int32_t, std::int32_t>{64, 32}));
  EXPECT_EQ(depth->to_string(), fmt::format("RenderBuffer {{ handle: {} }}", render_buffer->handle()));
}

// The frame buffer lives in Shared with two holders. Dropping one holder keeps the object, and all
// three names are deleted only once the last holder, the texture and the render buffer leave
// scope.
TEST_F(FrameBufferTest, ReleaseDeletesEachObjectItOwns) {
  GLuint frame_buffer_handle = 0, render_buffer_handle = 0, texture_handle = 0;
  {
    auto texture = color_texture();
    RenderBuffer depth;
    depth.storage(GL_DEPTH_COMPONENT, 4, 4);
    auto shared = Shared<FrameBuffer>::make();
    auto other_holder = shared;
    shared.write()->attach(*texture, Attachment::Color(0), GL_FRAMEBUFFER);
    shared.write()->attach_render_buffer(depth, Attachment::Depth, GL_FRAMEBUFFER);
    frame_buffer_handle = other_holder.read()->handle();
    render_buffer_handle = depth.handle();
    texture_handle = texture->handle();
    EXPECT_TRUE(glIsFramebuffer(frame_buffer_handle));
    EXPECT_TRUE(glIsRenderbuffer(render_buffer_handle));
    { auto released = std::move(shared); }
    EXPECT_TRUE(glIsFramebuffer(frame_buffer_handle)) << "another holder keeps it";
  }
  EXPECT_FALSE(glIsFramebuffer(frame_buffer_handle));
  EXPECT_FALSE(glIsRenderbuffer(render_buffer_handle));
  EXPECT_FALSE(glIsTexture(texture_handle));
}

// Dropping a default frame buffer makes no call, since it does not own name 0.
TEST_F(FrameBufferTest, DefaultFrameBufferDeletesNothing) {
  GlCallRecorder recorder;
  { auto frame_buffer = FrameBuffer::default_frame_buffer(); }
  EXPECT_TRUE(recorder.calls().empty());
}

// A fresh object with no attachments is reported incomplete for lacking an image, and with no
// records its clear mask is 0.
TEST_F(FrameBufferTest, EmptyObjectIsMissingAnAttachment) {
  FrameBuffer frame_buffer;
  glBindFramebuffer(GL_FRAMEBUFFER, frame_buffer.handle());
  const auto status = glCheckNamedFramebufferStatus(frame_buffer.handle(), GL_FRAMEBUFFER);
  EXPECT_EQ(FrameBufferStatus::from_gl(status).message(),
            "The framebuffer does not have at least one image attached to it.");
  EXPECT_EQ(frame_buffer.clear_mask(), 0u);
}

// from_gl maps each listed incomplete status value to its sentence and keeps the raw value.
TEST(FrameBufferStatus, EachIncompleteValueHasItsSentence) {
  const std::pair<GLenum, std::string_view> cases[] = {
      {0x8219, "The specified framebuffer is the default read or draw framebuffer, but the default framebuffer "
               "does not exist."},
      {0x8CD6, "Some of the framebuffer attachment points are framebuffer incomplete."},
      {0x8CD7, "The framebuffer does not have at least one image attached to it."},
      {0x8CDB, "There is no draw buffer set."},
      {0x8CDC, "There is no read buffer set."},
      {0x8CDD, "The combination of internal formats of the attached images violates an "
               "implementation-dependent set of restrictions."},
      {0x8D56, "The configured samples is not the same for all attached renderbuffers and textures"},
      {0x8DA8, "Inconsistent layering on attachments"},
  };
  for (const auto& [value, sentence] : cases) {
    EXPECT_EQ(FrameBufferStatus::from_gl(value).message(), sentence);
    EXPECT_EQ(FrameBufferStatus::from_gl(value).value(), value);
  }
}

// Values outside that list, including complete, zero and unknown ones, stop with a message that
// holds the value in uppercase hex; for example, 0x1234 must appear as 1234.
TEST(FrameBufferStatus, OtherValuesAreAFatalStopNamingThem) {
  for (GLenum value : {GLenum{GL_FRAMEBUFFER_COMPLETE}, GLenum{0}, GLenum{0x1234}}) {
    try {
      FrameBufferStatus::from_gl(value);
      ADD_FAILURE() << "no stop for " << value;
    } catch (const FatalStop& stop) {
      // stop.message() is optional, hence the dereference, and "{:X}" gives the uppercase hex
      // digits with no prefix.
      EXPECT_NE(stop.message()->find(fmt::format("{:X}", value)), std::string::npos) << *stop.message();
    }
  }
}

// Colour points count up from the first colour point, so Color(5) is 0x8CE0 + 5 = 0x8CE5; the
// DepthAndStencil clear bit 0x500 is depth 0x100 OR stencil 0x400.
TEST(Attachment, PointsClearBitsAndNames) {
  const struct {
    Attachment attachment;
    GLenum point;
    GLbitfield clear_bit;
    std::string_view name;
  } cases[] = {
      {Attachment::Color(0), 0x8CE0, 0x4000, "Color(0)"},
      {Attachment::Color(5), 0x8CE5, 0x4000, "Color(5)"},
      {Attachment::Depth, 0x8D00, 0x100, "Depth"},
      {Attachment::Stencil, 0x8D20, 0x400, "Stencil"},
      {Attachment::DepthAndStencil, 0x821A, 0x500, "DepthAndStencil"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.attachment.point(), c.point) << c.name;
    EXPECT_EQ(c.attachment.clear_bit(), c.clear_bit) << c.name;
    EXPECT_EQ(c.attachment.to_string(), c.name);
  }
  // Colour attachments with different indices compare unequal.
  EXPECT_NE(Attachment::Color(1), Attachment::Color(2));
}

// to_string prints the handle and then the attachment records by name.
TEST_F(FrameBufferTest, TextForm) {
  FrameBuffer frame_buffer;
  RenderBuffer depth;
  frame_buffer.attach_render_buffer(depth, Attachment::Depth, GL_FRAMEBUFFER);
  EXPECT_EQ(frame_buffer.to_string(),
            fmt::format("FrameBuffer {{ handle: {}, attachments: [Depth] }}", frame_buffer.handle()));
}

}  // namespace
}  // namespace veltrane

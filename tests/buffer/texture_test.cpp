/*
 * Exercises the Texture wrapper against a live GL context. It covers unit numbering from the
 * shared NEXT_TEXTURE_UNIT counter, the context's unit limit, the GL calls made by creation,
 * binding and release, the parameter setters, uploads and reallocation, refusal of mismatched
 * targets, and the text form. Because the counter is shared by every test in the process, each
 * test reads its starting value instead of assuming one. A GlCallRecorder only sees the GL calls
 * made while it lives, so tests create it after their setup to inspect just the step under test.
 */
#include "buffer/texture.hpp"

#include <gtest/gtest.h>
#include <tiny_gltf.h>

#include <array>
#include <cstring>

#include <fmt/format.h>

#include "buffer/image.hpp"
#include "core/fatal.hpp"
#include "gl_query.hpp"
#include "support/fatal_expect.hpp"

namespace veltrane {
namespace {

using testing::first_args;
using testing::GlCallRecorder;
using testing::gl_integer;
using testing::texture_parameter;

class TextureTest : public testing::GlTest {};

// The recorder starts after `first` exists, so it sees two glGenTextures calls: the group's with a
// count of 6, then last's with a count of 1. first_args collects the leading argument of each
// call, giving {6, 1}. The units run on without gaps: start, start+1 through start+6, then
// start+7.
TEST_F(TextureTest, UnitsAreConsecutiveAcrossNewAndNewMany) {
  const auto start = static_cast<std::uint32_t>(NEXT_TEXTURE_UNIT.load());
  Texture first(TextureTarget::Texture2D);
  GlCallRecorder recorder;
  auto group = Texture::new_many(6, TextureTarget::Texture2D);
  Texture last(TextureTarget::Texture3D);

  EXPECT_EQ(first.unit(), start);
  ASSERT_EQ(group.size(), 6u);
  for (std::uint32_t i = 0; i < 6; ++i) {
    EXPECT_EQ(group[i].unit(), start + 1 + i);
    EXPECT_EQ(group[i].target(), TextureTarget::Texture2D);
    EXPECT_NE(group[i].handle(), 0u);
  }
  EXPECT_EQ(last.unit(), start + 7);
  // The group's names come from one glGenTextures call.
  EXPECT_EQ(first_args(recorder, "glGenTextures"), (std::vector<long long>{6, 1}));
}

// Units only move forward. Destroying a texture does not return its unit to the counter, so the
// next texture takes the following number.
TEST_F(TextureTest, ReleasedUnitsAreNotHandedOutAgain) {
  std::uint32_t released_unit = 0;
  {
    Texture texture(TextureTarget::Texture2D);
    released_unit = texture.unit();
  }
  Texture next(TextureTarget::Texture2D);
  EXPECT_EQ(next.unit(), released_unit + 1);
}

// A unit past the last one cannot be made active: its texture would be bound
// on whatever unit is active and sampled in another's place.
TEST_F(TextureTest, NoUnitIsHandedOutPastTheLastOfTheContext) {
  // Earlier tests have already used up some units, so the test first checks that at least one is
  // left.
  const auto units = static_cast<std::uint64_t>(gl_integer(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS));
  ASSERT_LT(NEXT_TEXTURE_UNIT.load(), units);
  // This leaves exactly one unit free. For example, with 32 units and a counter at 10, the call
  // makes 21 textures on units 10 to 30, and `last` gets unit 31.
  auto all_but_last = Texture::new_many(units - NEXT_TEXTURE_UNIT.load() - 1, TextureTarget::Texture2D);
  Texture last(TextureTarget::Texture2D);
  EXPECT_EQ(last.unit(), units - 1);
  // Binding the last unit must succeed, which proves the highest handed-out unit is a real one.
  last.bind();
  EXPECT_EQ(gl_integer(GL_ACTIVE_TEXTURE), static_cast<GLint>(GL_TEXTURE0 + units - 1));

  const std::string past_the_last = fmt::format("past the last of the {} combined texture image units", units);
  GlCallRecorder recorder;
  // A single texture must stop with this exact message. For the group, only the shared phrase is
  // checked.
  EXPECT_EQ(testing::fatal_message([] { Texture one_more(TextureTarget::Texture2D); }),
            fmt::format("texture unit {} is {} of the OpenGL context", units, past_the_last));
  EXPECT_NE(testing::fatal_message([] { Texture::new_many(2, TextureTarget::Texture3D); }).find(past_the_last),
            std::string::npos);
  // The limit is checked before any name is generated, so the refused calls reach no
  // glGenTextures.
  EXPECT_TRUE(recorder.named("glGenTextures").empty()) << "no name is made for a unit that does not exist";
}

// Construction only generates a name. It neither activates a unit nor binds.
TEST_F(TextureTest, CreationBindsNothing) {
  GlCallRecorder recorder;
  Texture texture(TextureTarget::Texture2D);
  EXPECT_EQ(recorder.names(), std::vector<std::string>{"glGenTextures"});
}

// Each bind activates its own texture's unit. Switching back to a's unit shows that a is still
// bound there, because binding b happened on a different unit.
TEST_F(TextureTest, BindLeavesItsOwnUnitActive) {
  Texture a(TextureTarget::Texture2D);
  Texture b(TextureTarget::Texture1D);
  a.bind();
  b.bind();
  EXPECT_EQ(gl_integer(GL_ACTIVE_TEXTURE), static_cast<GLint>(GL_TEXTURE0 + b.unit()));
  EXPECT_EQ(gl_integer(GL_TEXTURE_BINDING_1D), static_cast<GLint>(b.handle()));
  glActiveTexture(GL_TEXTURE0 + a.unit());
  EXPECT_EQ(gl_integer(GL_TEXTURE_BINDING_2D), static_cast<GLint>(a.handle()));
}

// glIsTexture is true only for a name that has been bound, which is why the texture is bound
// first. The moved-from wrapper holds handle 0 and deletes nothing, including when it is moved
// again. Only `moved` deletes the texture, when it leaves the scope.
TEST_F(TextureTest, ReleaseDeletesTheTextureOnce) {
  GLuint handle = 0;
  {
    Texture texture(TextureTarget::Texture2D);
    texture.bind();  // a name becomes a texture object once bound
    handle = texture.handle();
    Texture moved(std::move(texture));
    EXPECT_EQ(texture.handle(), 0u);
    EXPECT_TRUE(glIsTexture(handle));
    GlCallRecorder recorder;
    { Texture emptied(std::move(texture)); }
    EXPECT_TRUE(recorder.named("glDeleteTextures").empty()) << "an empty wrapper deletes nothing";
  }
  EXPECT_FALSE(glIsTexture(handle));
}

// The target and the wrap parameters set_wrap must set for it, in the order of the calls.
struct WrapCase {
  TextureTarget target;
  std::vector<long long> pnames;
};

class TextureWrap : public TextureTest, public ::testing::WithParamInterface<WrapCase> {};

// Any wrap parameter that is not listed must keep GL's default, GL_REPEAT. This shows that
// set_wrap touches no dimension the target lacks.
TEST_P(TextureWrap, SetsOneParameterPerDimension) {
  Texture texture(GetParam().target);
  texture.bind();
  GlCallRecorder recorder;
  texture.set_wrap(GL_CLAMP_TO_EDGE);
  EXPECT_EQ(first_args(recorder, "glTexParameteri", 1), GetParam().pnames);
  for (const auto pname : {GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T, GL_TEXTURE_WRAP_R}) {
    const bool set = std::find(GetParam().pnames.begin(), GetParam().pnames.end(), pname) !=
                     GetParam().pnames.end();
    EXPECT_EQ(texture_parameter(texture.handle(), pname), set ? GL_CLAMP_TO_EDGE : GL_REPEAT) << pname;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Targets, TextureWrap,
    ::testing::Values(WrapCase{TextureTarget::Texture1D, {GL_TEXTURE_WRAP_S}},
                      WrapCase{TextureTarget::Texture2D, {GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T}},
                      WrapCase{TextureTarget::Texture3D,
                               {GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T, GL_TEXTURE_WRAP_R}}),
    [](const auto& info) { return "texture_" + std::to_string(info.param.pnames.size()) + "d"; });

// The setters act on whatever texture is bound, so the texture is bound first. The readbacks query
// it by handle, whatever is bound.
TEST_F(TextureTest, SettersActOnTheBoundTexture) {
  Texture texture(TextureTarget::Texture3D);
  texture.bind();
  texture.set_min_filter(GL_LINEAR);
  texture.set_mag_filter(GL_NEAREST);
  texture.set_max_level(0);
  texture.set_border_color(0.25f, 0.5f, 0.75f, 1.0f);
  EXPECT_EQ(texture_parameter(texture.handle(), GL_TEXTURE_MIN_FILTER), GL_LINEAR);
  EXPECT_EQ(texture_parameter(texture.handle(), GL_TEXTURE_MAG_FILTER), GL_NEAREST);
  EXPECT_EQ(texture_parameter(texture.handle(), GL_TEXTURE_MAX_LEVEL), 0);
  std::array<float, 4> border{};
  glGetTextureParameterfv(texture.handle(), GL_TEXTURE_BORDER_COLOR, border.data());
  EXPECT_EQ(border, (std::array<float, 4>{0.25f, 0.5f, 0.75f, 1.0f}));
}

// The same eight floats are laid out as 8, 4×2 and 2×2×2 single-channel texels and as 2×1 RGBA
// texels. Each layout must read back in the original order. Every upload binds its texture, so the
// last one leaves three_d's unit active with three_d bound.
TEST_F(TextureTest, UploadsBindAndFillLevelZero) {
  const std::array<float, 8> texels{1, 2, 3, 4, 5, 6, 7, 8};
  Texture one_d(TextureTarget::Texture1D);
  one_d.upload_1d(GL_R32F, 8, GL_RED, GL_FLOAT, texels.data());
  Texture two_d(TextureTarget::Texture2D);
  two_d.upload_2d(GL_R32F, 4, 2, GL_RED, GL_FLOAT, texels.data());
  Texture rgba(TextureTarget::Texture2D);
  rgba.upload_2d(GL_RGBA32F, 2, 1, GL_RGBA, GL_FLOAT, texels.data());
  Texture three_d(TextureTarget::Texture3D);
  three_d.upload_3d(GL_R32F, 2, 2, 2, GL_RED, GL_FLOAT, texels.data());
  EXPECT_EQ(gl_integer(GL_ACTIVE_TEXTURE), static_cast<GLint>(GL_TEXTURE0 + three_d.unit()));
  EXPECT_EQ(gl_integer(GL_TEXTURE_BINDING_3D), static_cast<GLint>(three_d.handle()));
  const std::vector<float> expected(texels.begin(), texels.end());
  for (const auto* texture : {&one_d, &two_d, &three_d})
    EXPECT_EQ(testing::read_texture_floats(texture->handle(), GL_RED, 1), expected)
        << texture->to_string();
  EXPECT_EQ(testing::read_texture_floats(rgba.handle(), GL_RGBA, 4), expected) << "four channels in order";
}

// The size reported must follow the most recent allocation: 1920×1080 first, then 64×32.
TEST_F(TextureTest, AllocateReallocatesAtTheNewSize) {
  Texture texture(TextureTarget::Texture2D);
  texture.allocate_2d(GL_RGBA16F, 1920, 1080, GL_RGBA, GL_FLOAT);
  EXPECT_EQ(texture.size(), (std::pair<std::int32_t, std::int32_t>{1920, 1080}));
  texture.allocate_2d(GL_RGBA16F, 64, 32, GL_RGBA, GL_FLOAT);
  texture.bind();
  EXPECT_EQ(texture.size(), (std::pair<std::int32_t, std::int32_t>{64, 32}));
}

// A test name, the target to construct, and an operation whose dimensionality does not match that
// target.
struct WrongTargetCase {
  const char* name;
  TextureTarget target;
  void (*operation)(Texture&);
};

class TextureWrongTarget : public TextureTest, public ::testing::WithParamInterface<WrongTargetCase> {};

TEST_P(TextureWrongTarget, StopsBeforeAnythingIsBound) {
  Texture texture(GetParam().target);
  // The recorder starts after construction, so any recorded call means the operation reached GL
  // before checking the target.
  GlCallRecorder recorder;
  try {
    GetParam().operation(texture);
    FAIL() << "no fatal stop";
  } catch (const FatalStop& stop) {
    EXPECT_EQ(stop.message(), "invalid texture target");
  }
  // gtest evaluates the streamed text only on failure, so front() is never called on an empty
  // list.
  EXPECT_TRUE(recorder.calls().empty()) << recorder.names().front();
}

// 64 zero floats cover every upload below; the largest needs 2×2×2 = 8.
const float NO_TEXELS[64] = {};

INSTANTIATE_TEST_SUITE_P(
    Operations, TextureWrongTarget,
    ::testing::Values(
        WrongTargetCase{"allocate_2d_on_3d", TextureTarget::Texture3D,
                        [](Texture& t) { t.allocate_2d(GL_RGBA8, 2, 2, GL_RGBA, GL_UNSIGNED_BYTE); }},
        WrongTargetCase{"upload_2d_on_1d", TextureTarget::Texture1D,
                        [](Texture& t) { t.upload_2d(GL_R32F, 2, 2, GL_RED, GL_FLOAT, NO_TEXELS); }},
        WrongTargetCase{"upload_1d_on_2d", TextureTarget::Texture2D,
                        [](Texture& t) { t.upload_1d(GL_R32F, 2, GL_RED, GL_FLOAT, NO_TEXELS); }},
        WrongTargetCase{"upload_3d_on_2d", TextureTarget::Texture2D,
                        [](Texture& t) { t.upload_3d(GL_R32F, 2, 2, 2, GL_RED, GL_FLOAT, NO_TEXELS); }},
        WrongTargetCase{"from_image_on_3d", TextureTarget::Texture3D,
                        [](Texture& t) {
                          // A one-pixel RGBA8 image is valid in every respect except the texture's
                          // target.
                          Texture::from_image(t, DecodedImage{1, 1, ImageColorType::Rgba8, {1, 2, 3, 4}});
                        }},
        WrongTargetCase{"from_gltf_on_1d", TextureTarget::Texture1D,
                        [](Texture& t) {
                          tinygltf::Image image;
                          image.width = image.height = 1;
                          image.component = 4;
                          image.bits = 8;
                          image.image = {1, 2, 3, 4};
                          // A default sampler and a one-pixel, 4-component, 8-bit image, so that
                          // only the 1D target is wrong.
                          Texture::from_gltf(t, tinygltf::Sampler{}, image);
                        }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TextureTest, TextForm) {
  Texture texture(TextureTarget::Texture2D);
  // In fmt, the doubled braces print as literal braces.
  EXPECT_EQ(texture.to_string(), fmt::format("Texture {{ unit: {}, handle: {}, target: Texture2D }}",
                                             texture.unit(), texture.handle()));
  EXPECT_EQ(to_string(TextureTarget::Texture2DMultisample), "Texture2DMultisample");
}

}  // namespace
}  // namespace veltrane

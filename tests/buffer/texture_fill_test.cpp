// Filling textures from decoded images: the particle sprite and glTF images.
#include <gtest/gtest.h>
#include <stb_image_write.h>
#include <tiny_gltf.h>

#include <cstring>
#include <utility>

#include <fmt/format.h>

#include "buffer/image.hpp"
#include "buffer/texture.hpp"
#include "core/fatal.hpp"
#include "gl_query.hpp"

namespace veltrane {
namespace {

using testing::first_args;
using testing::GlCallRecorder;
using testing::texture_parameter;

// Reads the internal format OpenGL chose for mip level 0, by texture name.
GLint internal_format(const Texture& texture) {
  GLint value = 0;
  glGetTextureLevelParameteriv(texture.handle(), 0, GL_TEXTURE_INTERNAL_FORMAT, &value);
  return value;
}

// Channel values 1, 2, 3, ... of an image, as unsigned bytes or shorts.
std::vector<std::uint8_t> counting_pixels(std::size_t values, int bits) {
  std::vector<std::uint8_t> bytes(values * (bits / 8));
  for (std::size_t i = 0; i < values; ++i) {
    if (bits == 8) {
      bytes[i] = static_cast<std::uint8_t>(i + 1);
    } else {
      const auto value = static_cast<std::uint16_t>((i + 1) * 257);
      std::memcpy(&bytes[i * 2], &value, 2);
    }
  }
  return bytes;
}

// These are the normalized floats the channels read back as: (i + 1) / 255 for 8 bits or (i + 1) *
// 257 / 65535 for 16 bits, so channel 0 is 1/255 in both cases.
std::vector<float> counting_values(std::size_t values, int bits) {
  std::vector<float> out;
  const float max = bits == 8 ? 255.0f : 65535.0f;
  for (std::size_t i = 0; i < values; ++i) out.push_back(float(i + 1) * (bits == 8 ? 1.0f : 257.0f) / max);
  return out;
}

// Compares element by element within 1e-4, well under the 1/255 step between neighbouring values;
// a size mismatch ends the test before any indexing.
void expect_texels_near(const std::vector<float>& read, const std::vector<float>& expected) {
  ASSERT_EQ(read.size(), expected.size());
  for (std::size_t i = 0; i < read.size(); ++i) EXPECT_NEAR(read[i], expected[i], 1e-4) << "value " << i;
}

class TextureFill : public testing::GlTest {};

// Three pixels a row: rows of RGB bytes are not a multiple of four bytes long.
struct ImageCase {
  ImageColorType color_type;
  GLenum format;
  int channels;
};

class TextureFromImage : public TextureFill, public ::testing::WithParamInterface<ImageCase> {};

TEST_P(TextureFromImage, UploadsTheRowsAsDecoded) {
  const auto [color_type, format, channels] = GetParam();
  Texture texture(TextureTarget::Texture2D);
  // 3 x 2 pixels times the channel count, e.g. 18 bytes for RGB.
  const std::size_t values = 3 * 2 * channels;
  GlCallRecorder recorder;
  // from_image picks the format from the colour type: Rgb8 gives GL_RGB and Rgba8 gives GL_RGBA,
  // as the cases below expect.
  Texture::from_image(texture, DecodedImage{3, 2, color_type, counting_pixels(values, 8)});
  EXPECT_EQ(internal_format(texture), static_cast<GLint>(format));
  EXPECT_TRUE(recorder.named("glTexParameteri").empty()) << "no filter or wrap is set";
  // The first RGB texel should read back as 1/255, 2/255 and 3/255.
  expect_texels_near(testing::read_texture_floats(texture.handle(), format, channels),
                     counting_values(values, 8));
  EXPECT_EQ(testing::gl_integer(GL_UNPACK_ALIGNMENT), 4) << "pixel-store state is left as it was";
}

INSTANTIATE_TEST_SUITE_P(ColorTypes, TextureFromImage,
                         ::testing::Values(ImageCase{ImageColorType::Rgb8, GL_RGB, 3},
                                           ImageCase{ImageColorType::Rgba8, GL_RGBA, 4}),
                         [](const auto& info) { return std::to_string(info.param.channels) + "_channels"; });

// Every colour type other than Rgb8 and Rgba8 must stop with no GL call. The texture is 1D, so a
// stop raised by a target check would carry the message this test rejects; this shows the colour
// type is checked first.
TEST_F(TextureFill, FromImageStopsOnOtherColourTypesBeforeTheTargetTest) {
  for (auto type : {ImageColorType::L8, ImageColorType::La8, ImageColorType::L16, ImageColorType::La16,
                    ImageColorType::Rgb16, ImageColorType::Rgba16, ImageColorType::Rgb32F,
                    ImageColorType::Rgba32F}) {
    Texture texture(TextureTarget::Texture1D);
    GlCallRecorder recorder;
    try {
      Texture::from_image(texture, DecodedImage{1, 1, type, std::vector<std::uint8_t>(16)});
      ADD_FAILURE() << "no stop for " << to_string(type);
    } catch (const FatalStop& stop) {
      EXPECT_NE(stop.message(), "invalid texture target") << to_string(type);
    }
    EXPECT_TRUE(recorder.calls().empty());
  }
}

// A 4x4 RGBA image needs 64 bytes but gets only 4, so from_image stops before any call.
TEST_F(TextureFill, FromImageStopsOnMissingPixels) {
  Texture texture(TextureTarget::Texture2D);
  GlCallRecorder recorder;
  EXPECT_THROW(Texture::from_image(texture, DecodedImage{4, 4, ImageColorType::Rgba8, {1, 2, 3, 4}}),
               FatalStop);
  EXPECT_THROW(Texture::from_image(texture, DecodedImage{0xffffffff, 0x40000001, ImageColorType::Rgba8,
                                                         std::vector<std::uint8_t>(16)}),
               FatalStop)
      << "sizes beyond what OpenGL takes";
  EXPECT_TRUE(recorder.calls().empty());
}

// Builds a tinygltf image of the given size with counting channels; pixel_type follows bits, 8
// giving unsigned byte and anything else unsigned short.
tinygltf::Image gltf_image(int width, int height, int component, int bits) {
  tinygltf::Image image;
  image.name = "probe";
  image.width = width;
  image.height = height;
  image.component = component;
  image.bits = bits;
  image.pixel_type = bits == 8 ? TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE : TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT;
  image.image = counting_pixels(static_cast<std::size_t>(width * height * component), bits);
  return image;
}

struct GltfFormatCase {
  int component;
  int bits;
  GLenum internal_format;
  GLenum format;
};

class TextureFromGltfFormat : public TextureFill, public ::testing::WithParamInterface<GltfFormatCase> {};

// In the glTF path, glTexImage2D argument 2 is the internal format, 6 the pixel format and 7 the
// pixel type; for example, 2 components of 16 bits give GL_RG16 with GL_RG and GL_UNSIGNED_SHORT.
TEST_P(TextureFromGltfFormat, UploadsWithTheFormatOfTheImage) {
  const auto [component, bits, expected_internal, format] = GetParam();
  Texture texture(TextureTarget::Texture2D);
  GlCallRecorder recorder;
  Texture::from_gltf(texture, tinygltf::Sampler{}, gltf_image(3, 2, component, bits));
  ASSERT_EQ(recorder.named("glTexImage2D").size(), 1u);
  const auto call = recorder.named("glTexImage2D")[0].args;
  EXPECT_EQ(call.at(2), expected_internal);
  EXPECT_EQ(call.at(6), format);
  EXPECT_EQ(call.at(7), bits == 8 ? GL_UNSIGNED_BYTE : GL_UNSIGNED_SHORT);
  EXPECT_EQ(internal_format(texture), static_cast<GLint>(expected_internal));
  // 16-bit channels read back as (i + 1) * 257 / 65535, which equals the 8-bit values, so one
  // tolerance fits both.
  expect_texels_near(testing::read_texture_floats(texture.handle(), format, component),
                     counting_values(3 * 2 * component, bits));
}

INSTANTIATE_TEST_SUITE_P(
    PixelFormats, TextureFromGltfFormat,
    ::testing::Values(GltfFormatCase{1, 8, GL_R8, GL_RED}, GltfFormatCase{2, 8, GL_RG8, GL_RG},
                      GltfFormatCase{3, 8, GL_RGB8, GL_RGB}, GltfFormatCase{4, 8, GL_RGBA8, GL_RGBA},
                      GltfFormatCase{1, 16, GL_R16, GL_RED}, GltfFormatCase{2, 16, GL_RG16, GL_RG},
                      GltfFormatCase{3, 16, GL_RGB16, GL_RGB}, GltfFormatCase{4, 16, GL_RGBA16, GL_RGBA}),
    [](const auto& info) {
      return fmt::format("{}_components_of_{}_bits", info.param.component, info.param.bits);
    });

// Marks a filter left unset in the sampler, so from_gltf sets no parameter for it.
constexpr int NONE = -1;

// pnames are argument 1 of each glTexParameteri call, in order; expected_mag and expected_min are
// what the texture reports afterwards, including OpenGL's initial filters when none is set.
struct SamplerCase {
  const char* name;
  int wrap_s, wrap_t, mag_filter, min_filter;
  std::vector<long long> pnames;  // glTexParameteri calls in order
  GLint expected_mag, expected_min;
};

class TextureFromGltfSampler : public TextureFill, public ::testing::WithParamInterface<SamplerCase> {};

TEST_P(TextureFromGltfSampler, AppliesWrapModesAndTheFiltersItNames) {
  const auto& c = GetParam();
  tinygltf::Sampler sampler;
  sampler.wrapS = c.wrap_s;
  sampler.wrapT = c.wrap_t;
  sampler.magFilter = c.mag_filter;
  sampler.minFilter = c.min_filter;
  Texture texture(TextureTarget::Texture2D);
  GlCallRecorder recorder;
  // Wraps are always set, S then T; a filter is set only when the sampler names one, magnification
  // before minification.
  Texture::from_gltf(texture, sampler, gltf_image(2, 2, 4, 8));
  EXPECT_EQ(first_args(recorder, "glTexParameteri", 1), c.pnames);
  EXPECT_EQ(texture_parameter(texture.handle(), GL_TEXTURE_WRAP_S), c.wrap_s);
  EXPECT_EQ(texture_parameter(texture.handle(), GL_TEXTURE_WRAP_T), c.wrap_t);
  EXPECT_EQ(texture_parameter(texture.handle(), GL_TEXTURE_MAG_FILTER), c.expected_mag);
  EXPECT_EQ(texture_parameter(texture.handle(), GL_TEXTURE_MIN_FILTER), c.expected_min);
  // from_gltf leaves the texture's unit active.
  EXPECT_EQ(testing::gl_integer(GL_ACTIVE_TEXTURE), static_cast<GLint>(GL_TEXTURE0 + texture.unit()));
}

const std::vector<long long> WRAPS{GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T};
const std::vector<long long> WRAPS_MAG{GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T, GL_TEXTURE_MAG_FILTER};
const std::vector<long long> WRAPS_MIN{GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T, GL_TEXTURE_MIN_FILTER};
const std::vector<long long> WRAPS_BOTH{GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T, GL_TEXTURE_MAG_FILTER,
                                        GL_TEXTURE_MIN_FILTER};

// In "default" both filters are NONE, so only the wraps are set, and the texture keeps OpenGL's
// initial GL_LINEAR magnification and GL_NEAREST_MIPMAP_LINEAR minification; each other case adds
// the filters it names.
INSTANTIATE_TEST_SUITE_P(
    Samplers, TextureFromGltfSampler,
    ::testing::Values(
        SamplerCase{"default", GL_REPEAT, GL_REPEAT, NONE, NONE, WRAPS, GL_LINEAR, GL_NEAREST_MIPMAP_LINEAR},
        SamplerCase{"clamp_mirrored_both", GL_CLAMP_TO_EDGE, GL_MIRRORED_REPEAT, GL_NEAREST,
                    GL_LINEAR_MIPMAP_LINEAR, WRAPS_BOTH, GL_NEAREST, GL_LINEAR_MIPMAP_LINEAR},
        SamplerCase{"mirrored_clamp_mag", GL_MIRRORED_REPEAT, GL_CLAMP_TO_EDGE, GL_NEAREST, NONE, WRAPS_MAG,
                    GL_NEAREST, GL_NEAREST_MIPMAP_LINEAR},
        SamplerCase{"min_nearest", GL_REPEAT, GL_CLAMP_TO_EDGE, NONE, GL_NEAREST, WRAPS_MIN, GL_LINEAR,
                    GL_NEAREST},
        SamplerCase{"min_linear", GL_REPEAT, GL_REPEAT, GL_LINEAR, GL_LINEAR, WRAPS_BOTH, GL_LINEAR, GL_LINEAR},
        SamplerCase{"min_nearest_mipmap_nearest", GL_REPEAT, GL_REPEAT, NONE, GL_NEAREST_MIPMAP_NEAREST,
                    WRAPS_MIN, GL_LINEAR, GL_NEAREST_MIPMAP_NEAREST},
        SamplerCase{"min_linear_mipmap_nearest", GL_REPEAT, GL_REPEAT, NONE, GL_LINEAR_MIPMAP_NEAREST,
                    WRAPS_MIN, GL_LINEAR, GL_LINEAR_MIPMAP_NEAREST},
        SamplerCase{"min_nearest_mipmap_linear", GL_REPEAT, GL_REPEAT, NONE, GL_NEAREST_MIPMAP_LINEAR,
                    WRAPS_MIN, GL_LINEAR, GL_NEAREST_MIPMAP_LINEAR}),
    [](const auto& info) { return std::string(info.param.name); });

// Spoils a valid 2x2 RGBA sampler and image so that from_gltf must reject them.
struct BadGltfCase {
  const char* name;
  void (*spoil)(tinygltf::Sampler&, tinygltf::Image&);
};

class TextureFromBadGltf : public TextureFill, public ::testing::WithParamInterface<BadGltfCase> {};

// Each spoiled input must end in FatalStop before from_gltf makes any GL call.
TEST_P(TextureFromBadGltf, StopsBeforeAnyCall) {
  tinygltf::Sampler sampler;
  auto image = gltf_image(2, 2, 4, 8);
  GetParam().spoil(sampler, image);
  Texture texture(TextureTarget::Texture2D);
  GlCallRecorder recorder;
  EXPECT_THROW(Texture::from_gltf(texture, sampler, image), FatalStop);
  EXPECT_TRUE(recorder.calls().empty());
}

// Rejected inputs: a wrap value it does not accept, a mipmap filter for magnification, an unknown
// minification filter, 32-bit channels, 0 or 5 components, an image never decoded (sides of -1, no
// bytes), 15 bytes where 2 * 2 * 4 = 16 are needed, and sides of 0x7fffffff with 16-bit channels.
INSTANTIATE_TEST_SUITE_P(
    Inputs, TextureFromBadGltf,
    ::testing::Values(
        BadGltfCase{"unknown_wrap", [](auto& s, auto&) { s.wrapT = 0x2900; }},
        BadGltfCase{"mipmap_mag_filter", [](auto& s, auto&) { s.magFilter = GL_LINEAR_MIPMAP_LINEAR; }},
        BadGltfCase{"unknown_min_filter", [](auto& s, auto&) { s.minFilter = 7; }},
        BadGltfCase{"float_channels", [](auto&, auto& i) { i.bits = 32; }},
        BadGltfCase{"no_channels", [](auto&, auto& i) { i.component = 0; }},
        BadGltfCase{"five_channels", [](auto&, auto& i) { i.component = 5; }},
        BadGltfCase{"not_decoded", [](auto&, auto& i) { i.width = i.height = -1; i.image.clear(); }},
        BadGltfCase{"missing_pixels", [](auto&, auto& i) { i.image.resize(15); }},
        BadGltfCase{"huge_size",
                    [](auto&, auto& i) { i.width = i.height = 0x7fffffff; i.bits = 16; }}),
    [](const auto& info) { return std::string(info.param.name); });

// The images of both fills, sized as asked and holding all their pixels.
struct ImageFill {
  const char* name;
  void (*fill)(Texture&, int width, int height);
};

class TextureFillSize : public TextureFill, public ::testing::WithParamInterface<ImageFill> {
 protected:
  // The largest texture side this context accepts, read from GL_MAX_TEXTURE_SIZE.
  static GLint largest_side() { return testing::gl_integer(GL_MAX_TEXTURE_SIZE); }
};

// One past the largest side, in either direction, must stop before glTexImage2D with a message
// naming the image size and the limit; with a limit of 16384, for example, a 16385x1 image gives
// "of 16385x1 pixels is larger than the 16384x16384 pixels".
TEST_P(TextureFillSize, StopsBeforeTheUploadOnAnImagePastTheLargestSide) {
  const int side = largest_side();
  for (const auto [width, height] : {std::pair{side + 1, 1}, std::pair{1, side + 1}}) {
    Texture texture(TextureTarget::Texture2D);
    GlCallRecorder recorder;
    try {
      GetParam().fill(texture, width, height);
      ADD_FAILURE() << "no stop for " << width << "x" << height;
    } catch (const FatalStop& stop) {
      EXPECT_NE(stop.message().value_or("").find(fmt::format("of {}x{} pixels is larger than the {}x{} pixels",
                                                             width, height, side, side)),
                std::string::npos)
          << stop.message().value_or("");
    }
    EXPECT_TRUE(recorder.named("glTexImage2D").empty()) << width << "x" << height;
  }
}

// An image exactly the largest side wide is accepted, and the texture then reports that size.
TEST_P(TextureFillSize, UploadsAnImageOfTheLargestSide) {
  const int side = largest_side();
  Texture texture(TextureTarget::Texture2D);
  GetParam().fill(texture, side, 1);
  EXPECT_EQ(texture.size(), (std::pair<std::int32_t, std::int32_t>{side, 1}));
}

INSTANTIATE_TEST_SUITE_P(
    Fills, TextureFillSize,
    ::testing::Values(ImageFill{"gltf",
                                [](Texture& texture, int width, int height) {
                                  // A one-channel 8-bit image, so even the largest side needs only
                                  // one byte per pixel.
                                  Texture::from_gltf(texture, tinygltf::Sampler{}, gltf_image(width, height, 1, 8));
                                }},
                      ImageFill{"decoded",
                                [](Texture& texture, int width, int height) {
                                  // The byte count is w * h * 4 for RGBA8; a 16384 by 1 image, for
                                  // example, needs 65536 bytes.
                                  const auto w = static_cast<std::uint32_t>(width);
                                  const auto h = static_cast<std::uint32_t>(height);
                                  Texture::from_image(texture, DecodedImage{w, h, ImageColorType::Rgba8,
                                                                            std::vector<std::uint8_t>(w * h * 4)});
                                }}),
    [](const auto& info) { return std::string(info.param.name); });

// Encodes pixels as PNG in memory: the stb writer hands each piece of output to the callback,
// which appends it to out, and width * channels as the row stride means rows are packed with no
// padding.
std::vector<std::uint8_t> encode_png(int width, int height, int channels, const std::vector<std::uint8_t>& pixels) {
  std::vector<std::uint8_t> out;
  stbi_write_png_to_func(
      [](void* context, void* data, int size) {
        auto* bytes = static_cast<std::vector<std::uint8_t>*>(context);
        bytes->insert(bytes->end(), static_cast<std::uint8_t*>(data), static_cast<std::uint8_t*>(data) + size);
      },
      &out, width, height, channels, pixels.data(), width * channels);
  return out;
}

// Decoding returns the width and height, a colour type from the channel count (1 to 4 give L8,
// La8, Rgb8 and Rgba8), and the same bytes.
TEST(DecodePng, KeepsChannelsAndRows) {
  const struct {
    int channels;
    ImageColorType type;
  } cases[] = {{1, ImageColorType::L8}, {2, ImageColorType::La8}, {3, ImageColorType::Rgb8}, {4, ImageColorType::Rgba8}};
  for (const auto& c : cases) {
    const auto pixels = counting_pixels(static_cast<std::size_t>(3 * 2 * c.channels), 8);
    const auto image = decode_png(encode_png(3, 2, c.channels, pixels));
    ASSERT_TRUE(image) << image.error().report();
    EXPECT_EQ(image->width, 3u);
    EXPECT_EQ(image->height, 2u);
    EXPECT_EQ(image->color_type, c.type);
    EXPECT_EQ(image->pixels, pixels) << "rows top first, no flip";
  }
}

// A short run of bytes that is not a whole PNG decodes to an error whose innermost message starts
// with "failed to decode png image".
TEST(DecodePng, BrokenBytesAreAnError) {
  const std::vector<std::uint8_t> junk{0x89, 'P', 'N', 'G', 1, 2, 3};
  const auto image = decode_png(junk);
  ASSERT_FALSE(image);
  EXPECT_TRUE(image.error().innermost().starts_with("failed to decode png image")) << image.error().innermost();
}

}  // namespace
}  // namespace veltrane

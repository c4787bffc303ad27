/*
 * Creates and configures OpenGL textures and fills them from decoded images or glTF images. Every
 * texture takes its own texture unit from a process-wide counter when created, and bind activates
 * that unit before binding, so each texture stays on a fixed unit. The image loaders check colour
 * type, size limits and buffer length before uploading, stopping fatally on a mismatch. They wrap
 * the upload in TightRowsForUpload so packed rows are read correctly. The parameter setters act on
 * the texture bound to its target on the active unit, so bind comes first.
 */
#include "buffer/texture.hpp"

#include <fmt/format.h>
#include <tiny_gltf.h>

#include <utility>

#include "buffer/image.hpp"
#include "core/fatal.hpp"
#include "gl/loader.hpp"

namespace veltrane {

namespace {

// Decoded images are tightly packed, but OpenGL reads rows padded to 4 bytes by
// default: an RGB row of 5 pixels would be read past its end. While alive, this
// makes OpenGL read tight rows whenever they are not a multiple of 4 bytes.
class TightRowsForUpload {
 public:
  // A 3-pixel RGB row is 9 bytes, 9 % 4 = 1, so the alignment drops to 1; a 4-pixel RGB row is 12
  // bytes and is left alone, as is any RGBA8 row.
  explicit TightRowsForUpload(std::size_t row_bytes) : changed_(row_bytes % 4 != 0) {
    if (!changed_) return;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &previous_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  }
  ~TightRowsForUpload() {
    if (changed_) glPixelStorei(GL_UNPACK_ALIGNMENT, previous_);
  }
  TightRowsForUpload(const TightRowsForUpload&) = delete;
  TightRowsForUpload& operator=(const TightRowsForUpload&) = delete;

 private:
  bool changed_;
  // Overwritten by glGetIntegerv when changed_ is set, and read only in that case.
  GLint previous_ = 4;
};

// Internal format, pixel format and type of a glTF image by channel count
// (index 0-3) and channel size.
struct GltfPixelFormat {
  GLenum internal_format;
  GLenum format;
  GLenum type;
};
// Indexed by channel count minus 1: 3 channels of 8 bits select GL_RGB8 with GL_RGB and
// GL_UNSIGNED_BYTE.
constexpr GltfPixelFormat GLTF_8_BIT_FORMATS[] = {
    {GL_R8, GL_RED, GL_UNSIGNED_BYTE},
    {GL_RG8, GL_RG, GL_UNSIGNED_BYTE},
    {GL_RGB8, GL_RGB, GL_UNSIGNED_BYTE},
    {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE},
};
constexpr GltfPixelFormat GLTF_16_BIT_FORMATS[] = {
    {GL_R16, GL_RED, GL_UNSIGNED_SHORT},
    {GL_RG16, GL_RG, GL_UNSIGNED_SHORT},
    {GL_RGB16, GL_RGB, GL_UNSIGNED_SHORT},
    {GL_RGBA16, GL_RGBA, GL_UNSIGNED_SHORT},
};

GLint gltf_wrap_mode(int mode) {
  switch (mode) {
    case TINYGLTF_TEXTURE_WRAP_CLAMP_TO_EDGE: return GL_CLAMP_TO_EDGE;
    case TINYGLTF_TEXTURE_WRAP_MIRRORED_REPEAT: return GL_MIRRORED_REPEAT;
    case TINYGLTF_TEXTURE_WRAP_REPEAT: return GL_REPEAT;
    // Any other wrap value stops the program, naming the value.
    default: fatal(fmt::format("unsupported glTF sampler wrap mode {}", mode));
  }
}

// Stands for a filter the sampler leaves unset; gltf_filter passes it through and from_gltf then
// sets no filter.
constexpr int NO_FILTER = -1;

int gltf_filter(int filter, bool minification) {
  switch (filter) {
    case NO_FILTER: return NO_FILTER;
    case TINYGLTF_TEXTURE_FILTER_NEAREST: return GL_NEAREST;
    case TINYGLTF_TEXTURE_FILTER_LINEAR: return GL_LINEAR;
    case TINYGLTF_TEXTURE_FILTER_NEAREST_MIPMAP_NEAREST:
    case TINYGLTF_TEXTURE_FILTER_LINEAR_MIPMAP_NEAREST:
    case TINYGLTF_TEXTURE_FILTER_NEAREST_MIPMAP_LINEAR:
    case TINYGLTF_TEXTURE_FILTER_LINEAR_MIPMAP_LINEAR:
      // Mipmap filters are valid only for minification; for magnification the case falls through
      // to the fatal stop. The glTF number is returned unchanged because the static_assert below
      // proves it equals the OpenGL one.
      if (minification) return filter;
      [[fallthrough]];
    default:
      fatal(fmt::format("unsupported glTF sampler {} filter {}", minification ? "minification" : "magnification",
                        filter));
  }
}

static_assert(GL_NEAREST_MIPMAP_NEAREST == TINYGLTF_TEXTURE_FILTER_NEAREST_MIPMAP_NEAREST &&
              GL_LINEAR_MIPMAP_NEAREST == TINYGLTF_TEXTURE_FILTER_LINEAR_MIPMAP_NEAREST &&
              GL_NEAREST_MIPMAP_LINEAR == TINYGLTF_TEXTURE_FILTER_NEAREST_MIPMAP_LINEAR &&
              GL_LINEAR_MIPMAP_LINEAR == TINYGLTF_TEXTURE_FILTER_LINEAR_MIPMAP_LINEAR);

// Whether `bytes` hold `rows` rows of `row_bytes` (without overflowing on
// hostile sizes).
bool holds_rows(std::size_t bytes, std::size_t row_bytes, std::size_t rows) {
  // Dividing instead of multiplying cannot overflow: 14 bytes with 15-byte rows hold 14 / 15 = 0
  // rows, fewer than 1. A zero row size or zero row count needs no bytes and passes.
  return row_bytes == 0 || rows == 0 || bytes / row_bytes >= rows;
}

// OpenGL refuses a larger level 0 and leaves the texture without storage,
// which samples as black.
void expect_within_max_size(std::uint64_t width, std::uint64_t height, std::string_view image) {
  // With a maximum of 16384, a 20000x100 image stops here, since one side is over the limit.
  const auto side = static_cast<std::uint64_t>(gl::limits().max_texture_size);
  if (width > side || height > side)
    fatal(fmt::format("{} of {}x{} pixels is larger than the {}x{} pixels a texture of the OpenGL context may have",
                      image, width, height, side, side));
}

// GLsizei is a signed 32-bit value, so larger sizes would turn negative when cast.
bool fits_gl_size(std::uint32_t size) { return size <= static_cast<std::uint32_t>(INT32_MAX); }

// A unit past the context's last one cannot be made active: the texture would
// be bound on whatever unit is active and sampled in another's place.
std::uint32_t take_units(std::uint64_t count) {
  // Units are handed out in increasing order and never given back. With 32 units, a base of 30 and
  // a count of 3 gives 33 > 32 and stops naming unit 32. The counter has already advanced when the
  // check runs.
  const std::uint64_t base = NEXT_TEXTURE_UNIT.fetch_add(count);
  const auto units = static_cast<std::uint64_t>(gl::limits().max_combined_texture_image_units);
  if (base + count > units)
    fatal(fmt::format("texture unit {} is past the last of the {} combined texture image units of the OpenGL context",
                      base + count - 1, units));
  return static_cast<std::uint32_t>(base);
}

}  // namespace

std::string_view to_string(TextureTarget target) {
  switch (target) {
    case TextureTarget::Texture1D: return "Texture1D";
    case TextureTarget::Texture2D: return "Texture2D";
    case TextureTarget::Texture3D: return "Texture3D";
    case TextureTarget::CubeMap: return "CubeMap";
    case TextureTarget::Texture2DMultisample: return "Texture2DMultisample";
  }
  return "?";
}

// One unit per texture, taken before glGenTextures names it.
Texture::Texture(TextureTarget target) : unit_(take_units(1)), handle_(0), target_(target) {
  glGenTextures(1, &handle_);
}

std::vector<Texture> Texture::new_many(std::size_t count, TextureTarget target) {
  // One range of consecutive units and one glGenTextures call serve all `count` textures; texture
  // i gets unit base + i.
  const std::uint32_t base = take_units(count);
  std::vector<GLuint> handles(count);
  glGenTextures(static_cast<GLsizei>(count), handles.data());
  std::vector<Texture> textures;
  textures.reserve(count);
  for (std::size_t i = 0; i < count; ++i)
    textures.push_back(Texture(base + static_cast<std::uint32_t>(i), handles[i], target));
  return textures;
}

Texture::Texture(Texture&& other) noexcept
    : unit_(other.unit_), handle_(std::exchange(other.handle_, 0)), target_(other.target_) {}

Texture& Texture::operator=(Texture&& other) noexcept {
  // Every field is swapped so each handle stays paired with its unit and target; this object's old
  // handle is deleted by other's destructor.
  std::swap(unit_, other.unit_);
  std::swap(handle_, other.handle_);
  std::swap(target_, other.target_);
  return *this;
}

Texture::~Texture() {
  if (handle_ != 0) glDeleteTextures(1, &handle_);
}

void Texture::bind() const {
  // Activates the texture's own unit first, so binding never displaces a texture bound on another
  // unit.
  glActiveTexture(GL_TEXTURE0 + unit_);
  glBindTexture(gl_target(), handle_);
}

// The setters act on whatever texture is bound to this target on the active unit, so bind has to
// come first.
void Texture::set_min_filter(GLenum filter) {
  glTexParameteri(gl_target(), GL_TEXTURE_MIN_FILTER, static_cast<GLint>(filter));
}

void Texture::set_mag_filter(GLenum filter) {
  glTexParameteri(gl_target(), GL_TEXTURE_MAG_FILTER, static_cast<GLint>(filter));
}

void Texture::set_wrap(GLenum mode) {
  const auto value = static_cast<GLint>(mode);
  glTexParameteri(gl_target(), GL_TEXTURE_WRAP_S, value);
  // A 1D texture has only the S coordinate and a 2D one S and T; every other target also gets R.
  if (target_ == TextureTarget::Texture1D) return;
  glTexParameteri(gl_target(), GL_TEXTURE_WRAP_T, value);
  if (target_ == TextureTarget::Texture2D) return;
  glTexParameteri(gl_target(), GL_TEXTURE_WRAP_R, value);
}

void Texture::set_max_level(GLint level) { glTexParameteri(gl_target(), GL_TEXTURE_MAX_LEVEL, level); }

void Texture::set_border_color(float red, float green, float blue, float alpha) {
  const float color[] = {red, green, blue, alpha};
  glTexParameterfv(gl_target(), GL_TEXTURE_BORDER_COLOR, color);
}

void Texture::expect_target(TextureTarget wanted) const {
  // Each upload path checks its target first, so a wrong upload call stops before any OpenGL call.
  if (target_ != wanted) fatal("invalid texture target");
}

void Texture::upload_1d(GLenum internal_format, GLsizei width, GLenum format, GLenum type, const void* data) {
  expect_target(TextureTarget::Texture1D);
  bind();
  glTexImage1D(GL_TEXTURE_1D, 0, static_cast<GLint>(internal_format), width, 0, format, type, data);
}

void Texture::upload_2d(GLenum internal_format, GLsizei width, GLsizei height, GLenum format, GLenum type,
                        const void* data) {
  expect_target(TextureTarget::Texture2D);
  bind();
  glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internal_format), width, height, 0, format, type, data);
}

void Texture::allocate_2d(GLenum internal_format, GLsizei width, GLsizei height, GLenum format, GLenum type) {
  // A null pointer makes glTexImage2D reserve level 0 without filling it.
  upload_2d(internal_format, width, height, format, type, nullptr);
}

void Texture::upload_3d(GLenum internal_format, GLsizei width, GLsizei height, GLsizei depth, GLenum format,
                        GLenum type, const void* data) {
  expect_target(TextureTarget::Texture3D);
  bind();
  glTexImage3D(GL_TEXTURE_3D, 0, static_cast<GLint>(internal_format), width, height, depth, 0, format, type,
               data);
}

void Texture::from_image(Texture& texture, const DecodedImage& image) {
  // Only 8-bit RGB and RGBA images are accepted. The pixel format also serves as the internal
  // format, so the texture gets unsized GL_RGB or GL_RGBA storage.
  GLenum format = GL_NONE;
  switch (image.color_type) {
    case ImageColorType::Rgb8: format = GL_RGB; break;
    case ImageColorType::Rgba8: format = GL_RGBA; break;
    default: fatal(fmt::format("unsupported image colour type {} for a texture", veltrane::to_string(image.color_type)));
  }
  expect_within_max_size(image.width, image.height, "image");
  // Row length in bytes: a 7-pixel Rgb8 image has 21-byte rows, which sets tight unpacking below.
  const std::size_t row_bytes = std::size_t{image.width} * bytes_per_pixel(image.color_type);
  if (!fits_gl_size(image.width) || !fits_gl_size(image.height) ||
      !holds_rows(image.pixels.size(), row_bytes, image.height))
    fatal(fmt::format("image of {}x{} pixels holds only {} bytes", image.width, image.height,
                      image.pixels.size()));
  texture.expect_target(TextureTarget::Texture2D);
  // Lives until the function ends, so the previous alignment returns right after the upload.
  TightRowsForUpload tight_rows(row_bytes);
  texture.upload_2d(format, static_cast<GLsizei>(image.width), static_cast<GLsizei>(image.height), format,
                    GL_UNSIGNED_BYTE, image.pixels.data());
}

void Texture::from_gltf(Texture& texture, const tinygltf::Sampler& sampler, const tinygltf::Image& image) {
  // All sampler values are converted before any OpenGL call, so an unsupported sampler stops with
  // the texture untouched.
  const GLint wrap_s = gltf_wrap_mode(sampler.wrapS);
  const GLint wrap_t = gltf_wrap_mode(sampler.wrapT);
  const int mag_filter = gltf_filter(sampler.magFilter, false);
  const int min_filter = gltf_filter(sampler.minFilter, true);
  texture.expect_target(TextureTarget::Texture2D);

  // Only 8- and 16-bit channels with 1 to 4 components map onto the two format tables.
  const bool known_size = image.bits == 8 || image.bits == 16;
  if (!known_size || image.component < 1 || image.component > 4)
    fatal(fmt::format("unsupported glTF image '{}' with {} channels of {} bits", image.name, image.component,
                      image.bits));
  const auto& row = (image.bits == 8 ? GLTF_8_BIT_FORMATS : GLTF_16_BIT_FORMATS)[image.component - 1];
  // Negative sizes are rejected before the casts to unsigned below.
  if (image.width < 0 || image.height < 0)
    fatal(fmt::format("glTF image '{}' has no pixels", image.name));
  expect_within_max_size(static_cast<std::uint64_t>(image.width), static_cast<std::uint64_t>(image.height),
                         fmt::format("glTF image '{}'", image.name));
  // Width 5 with 3 components of 16 bits gives 5 x 3 x 2 = 30 bytes per row.
  const std::size_t row_bytes =
      static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.component) * (image.bits / 8);
  if (!holds_rows(image.image.size(), row_bytes, static_cast<std::size_t>(image.height)))
    fatal(fmt::format("glTF image '{}' of {}x{} pixels holds only {} bytes", image.name, image.width,
                      image.height, image.image.size()));

  // The direct glTexImage2D and glTexParameteri calls below need this texture bound on its unit.
  texture.bind();
  {
    // The inner scope restores the unpack alignment right after the upload, before the parameter
    // calls.
    TightRowsForUpload tight_rows(row_bytes);
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(row.internal_format), image.width, image.height, 0,
                 row.format, row.type, image.image.data());
  }
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap_s);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap_t);
  // Filters that glTF leaves unset keep the texture's current filters.
  if (mag_filter != NO_FILTER) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag_filter);
  if (min_filter != NO_FILTER) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min_filter);
}

std::string Texture::to_string() const {
  return fmt::format("Texture {{ unit: {}, handle: {}, target: {} }}", unit_, handle_,
                     veltrane::to_string(target_));
}

std::pair<std::int32_t, std::int32_t> Texture::size() const {
  GLint width = 0, height = 0;
  // Reads level 0 of the texture bound to this target on the active unit, so bind comes first.
  glGetTexLevelParameteriv(gl_target(), 0, GL_TEXTURE_WIDTH, &width);
  glGetTexLevelParameteriv(gl_target(), 0, GL_TEXTURE_HEIGHT, &height);
  return {width, height};
}

void Texture::attach(Attachment attachment, GLenum target) const {
  // Only 2D textures (level 0) and 2D multisample textures can be attached; any other target is a
  // fatal stop naming it.
  switch (target_) {
    case TextureTarget::Texture2D:
      glFramebufferTexture2D(target, attachment.point(), GL_TEXTURE_2D, handle_, 0);
      return;
    case TextureTarget::Texture2DMultisample:
      glFramebufferTexture(target, attachment.point(), handle_, 0);
      return;
    default:
      fatal(fmt::format("cannot attach a {} texture to a frame buffer", veltrane::to_string(target_)));
  }
}

}  // namespace veltrane

#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "buffer/attachable.hpp"
#include "gl/gl.hpp"

namespace tinygltf {
struct Image;
struct Sampler;
}  // namespace tinygltf

namespace veltrane {

struct DecodedImage;

enum class TextureTarget : GLenum {
  Texture1D = GL_TEXTURE_1D,
  Texture2D = GL_TEXTURE_2D,
  Texture3D = GL_TEXTURE_3D,
  CubeMap = GL_TEXTURE_CUBE_MAP,
  Texture2DMultisample = GL_TEXTURE_2D_MULTISAMPLE,
};

std::string_view to_string(TextureTarget target);

// The texture unit of the next texture. Every texture keeps its unit for life
// and units are never handed out twice, so a texture is only ever bound on its
// own unit, and a sampler set to that unit finds it there, whichever pass
// bound it and whichever textures other passes bind on theirs. Taking a unit
// past the context's GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS is a fatal stop.
inline std::atomic<std::uint64_t> NEXT_TEXTURE_UNIT{0};

// An OpenGL texture bound on its own permanent texture unit. Move-only; shared
// holders keep a std::shared_ptr<Texture>, and the last one deletes it.
class Texture final : public FrameBufferAttachable {
 public:
  // Takes the next unit and one glGenTextures name; binds nothing.
  explicit Texture(TextureTarget target);
  // `count` textures with consecutive units (one fetch-and-add) and the names
  // of one glGenTextures call.
  static std::vector<Texture> new_many(std::size_t count, TextureTarget target);

  Texture(Texture&& other) noexcept;
  Texture& operator=(Texture&& other) noexcept;
  ~Texture() override;

  std::uint32_t unit() const { return unit_; }
  GLuint handle() const { return handle_; }
  TextureTarget target() const { return target_; }
  GLenum gl_target() const { return static_cast<GLenum>(target_); }

  // Makes the texture's unit active and binds the texture on it.
  void bind() const override;

  // The setters act on the texture bound to the target on the active unit:
  // bind() first.
  void set_min_filter(GLenum filter);
  void set_mag_filter(GLenum filter);
  // S, then T unless 1D, then R unless 1D or 2D.
  void set_wrap(GLenum mode);
  void set_max_level(GLint level);
  void set_border_color(float red, float green, float blue, float alpha);

  // Storage and pixels of level 0. Each stops fatally with "invalid texture
  // target" on a texture of another target, before anything is bound, then
  // binds the texture.
  void upload_1d(GLenum internal_format, GLsizei width, GLenum format, GLenum type, const void* data);
  void upload_2d(GLenum internal_format, GLsizei width, GLsizei height, GLenum format, GLenum type,
                 const void* data);
  void allocate_2d(GLenum internal_format, GLsizei width, GLsizei height, GLenum format, GLenum type);
  void upload_3d(GLenum internal_format, GLsizei width, GLsizei height, GLsizei depth, GLenum format,
                 GLenum type, const void* data);

  // Fills a 2D texture from an 8-bit RGB or RGBA image; other colour types are a
  // fatal stop. Sets no filter, wrap or mipmap.
  static void from_image(Texture& texture, const DecodedImage& image);
  // Fills a 2D texture from a glTF image and applies the sampler's wrap modes
  // and the filters it names.
  // Both stop fatally, before the upload, on an image wider or taller than the
  // context's GL_MAX_TEXTURE_SIZE.
  static void from_gltf(Texture& texture, const tinygltf::Sampler& sampler, const tinygltf::Image& image);

  std::string to_string() const override;
  std::pair<std::int32_t, std::int32_t> size() const override;
  void attach(Attachment attachment, GLenum target) const override;

 private:
  Texture(std::uint32_t unit, GLuint handle, TextureTarget target)
      : unit_(unit), handle_(handle), target_(target) {}
  void expect_target(TextureTarget wanted) const;

  std::uint32_t unit_;
  GLuint handle_;
  TextureTarget target_;
};

}  // namespace veltrane

#pragma once

// The image a full-screen pass renders into: a 2D texture read texel by texel
// (nearest filtering, clamped to the edge, one level), sized by the pass's
// resize and attached as its frame buffer's first colour image.

#include <cstdint>
#include <memory>

#include "buffer/texture.hpp"
#include "gl/gl.hpp"

namespace veltrane {

class FrameBuffer;

// Bound on its unit and set up; no storage until the first resize.
std::shared_ptr<Texture> make_screen_texture();

// Level 0 of the new size, without data, as `internal_format` (given as
// `format` floats). A texture that is not 2D is a fatal stop.
void resize_screen_texture(Texture& texture, GLenum internal_format, GLenum format, std::uint32_t width,
                           std::uint32_t height);

// At Color(0) of the frame buffer (recorded only, for the default one).
void attach_screen_texture(const Texture& texture, FrameBuffer& frame_buffer);

}  // namespace veltrane

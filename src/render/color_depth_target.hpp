#pragma once

#include <cstdint>
#include <memory>

#include "buffer/frame_buffer.hpp"
#include "buffer/render_buffer.hpp"
#include "buffer/texture.hpp"

namespace veltrane {

// The images of the passes that render positions or colours with their own
// depth: a GL_RGB16F texture and a GL_DEPTH_COMPONENT render buffer.

// A 2D texture with linear filtering, without storage until the first resize.
std::shared_ptr<Texture> make_linear_color_texture();

// (Re)specifies both images at this size; the GL names stay.
void allocate_color_depth(Texture& color, RenderBuffer& depth, std::uint32_t width,
                          std::uint32_t height);

// The texture at Color(0), the render buffer at Depth.
void attach_color_depth(FrameBuffer& frame_buffer, const Texture& color, const RenderBuffer& depth);

}  // namespace veltrane

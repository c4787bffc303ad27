#pragma once

#include <cstdint>
#include <string_view>

namespace veltrane {

// The stage of a shader object; the value is OpenGL's shader-type enum.
enum class ShaderKind : std::uint32_t {
  Vertex = 0x8B31,    // GL_VERTEX_SHADER
  Fragment = 0x8B30,  // GL_FRAGMENT_SHADER
  Geometry = 0x8DD9,  // GL_GEOMETRY_SHADER
  Compute = 0x91B9,   // GL_COMPUTE_SHADER
};

// The stage's name as messages use it ("vertex", "geometry", ...).
constexpr std::string_view text(ShaderKind kind) {
  switch (kind) {
    case ShaderKind::Vertex: return "vertex";
    case ShaderKind::Fragment: return "fragment";
    case ShaderKind::Geometry: return "geometry";
    case ShaderKind::Compute: return "compute";
  }
  return "unknown";
}

// One stage of a program. The source refers to embedded text and carries its
// own length, so it needs no terminating zero.
struct ShaderStage {
  ShaderKind kind;
  std::string_view source;
};

}  // namespace veltrane

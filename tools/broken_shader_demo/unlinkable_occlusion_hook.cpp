// Loader hook of the broken-shader demo: behaves as the shipped hook, but
// swaps the "ssao occlusion" fragment source for one that compiles and then
// fails to link, on its way to the driver.
#include <cstring>
#include <string_view>

#include "gl/gl.hpp"
#include "glsl/ssao_occlusion_frag.hpp"

namespace {

// A prototype without a body is legal in one shader object; the linker finds
// no stage that defines it.
constexpr const GLchar* kUnlinkableOcclusion = R"(#version 460 core
in VS_OUT {
    vec2 uv;
} fs_in;
out float fragOcclusion;
float occlusion_without_body(vec2 at);
void main() { fragOcclusion = occlusion_without_body(fs_in.uv); }
)";

std::string_view source_text(const GLchar* const* strings, const GLint* lengths) {
  if (lengths != nullptr && lengths[0] >= 0) return {strings[0], static_cast<std::size_t>(lengths[0])};
  return strings[0];
}

void GLAD_API_PTR shader_source(GLuint shader, GLsizei count, const GLchar* const* strings,
                                const GLint* lengths) {
  if (count == 1 && source_text(strings, lengths) == veltrane::glsl::ssao_occlusion_frag) {
    glad_glShaderSource(shader, 1, &kUnlinkableOcclusion, nullptr);
    return;
  }
  glad_glShaderSource(shader, count, strings, lengths);
}

}  // namespace

namespace veltrane::gl {

void on_entry_points_loaded() {
  gladUninstallGLDebug();
  glad_debug_glShaderSource = shader_source;
}

}  // namespace veltrane::gl

#pragma once

#include <stdexcept>
#include <string>

#include "shader/program.hpp"

// Small GLSL 4.60 programs written for the shader tests.
namespace veltrane::test_sources {

inline constexpr const char* PLAIN_VERTEX = R"(#version 460 core
void main() { gl_Position = vec4(0.0, 0.0, 0.0, 1.0); }
)";

inline constexpr const char* PLAIN_FRAGMENT = R"(#version 460 core
out vec4 fragColor;
void main() { fragColor = vec4(1.0); }
)";

inline constexpr const char* BROKEN = R"(#version 460 core
void main() { this is not glsl; }
)";

// Calls a function that no stage defines: compiles, fails to link.
inline constexpr const char* UNRESOLVED_FRAGMENT = R"(#version 460 core
out vec4 fragColor;
vec4 missing_helper();
void main() { fragColor = missing_helper(); }
)";

inline constexpr const char* PASS_GEOMETRY = R"(#version 460 core
layout(points) in;
layout(points, max_vertices = 1) out;
void main() { gl_Position = gl_in[0].gl_Position; EmitVertex(); EndPrimitive(); }
)";

inline constexpr const char* PLAIN_COMPUTE = R"(#version 460 core
layout(local_size_x = 1) in;
layout(std430, binding = 0) buffer Out { float values[]; };
uniform float scale = 2.0;
void main() { values[gl_GlobalInvocationID.x] = scale; }
)";

// One uniform of each value type, with and without initialisers, a basic
// array, a uniform block and one uniform that is never read.
inline constexpr const char* TYPED_VERTEX = R"(#version 460 core
uniform mat4 viewProjectMatrix;
uniform mat4 modelMatrix = mat4(2.0);
uniform vec3 boundingBoxSize = vec3(1000.0, 1000.0, 1000.0);
uniform vec3 samples[2] = vec3[](vec3(1.0, 2.0, 3.0), vec3(4.0, 5.0, 6.0));
void main() {
  gl_Position = viewProjectMatrix * modelMatrix * vec4(boundingBoxSize + samples[0] + samples[1], 1.0);
}
)";

inline constexpr const char* TYPED_FRAGMENT = R"(#version 460 core
uniform vec4 albedo = vec4(0.25, 0.5, 0.75, 1.0);
uniform float radius = 4.0;
uniform float bias;
uniform uint method = 7u;
uniform bool isHorizontal = true;
uniform bool enableCollision;
uniform float unusedValue;
uniform sampler2D albedoTexture;
uniform bool albedoTexturePresent = true;
uniform sampler2D normalTexture;
uniform bool normalTexturePresent;
uniform Tint { vec4 tint; };
out vec4 fragColor;
void main() {
  vec4 c = albedo * radius + vec4(bias) + tint;
  if (method == 3u) c *= 2.0;
  if (isHorizontal || enableCollision) c += 1.0;
  if (albedoTexturePresent) c += texture(albedoTexture, vec2(0.5));
  fragColor = c + texture(normalTexture, vec2(0.5));
}
)";

// The structures of the lighting program, with `point_lights` point lights
// declared (the program's wrapper loads six), all of them read. A missing item
// is absent from the source: a driver may keep the members of an array that
// are never read, so leaving them unread is no way to make them fail.
inline std::string lighting_fragment(int point_lights = 6) {
  const std::string count = std::to_string(point_lights);
  return std::string(R"(#version 460 core
struct PointLight { vec3 position; vec3 intensity; };
struct DirectionalLight { vec3 direction; vec3 intensity; };
struct SpotLight { vec3 position; vec3 direction; vec3 intensity; float outerAngle; float innerAngle; };
uniform PointLight pointLights[)") + count + R"(];
uniform DirectionalLight directionalLights[6];
uniform SpotLight spotLights[6];
uniform DirectionalLight sun;
out vec4 fragColor;
void main() {
  vec3 sum = sun.direction + sun.intensity;
  for (int i = 0; i < )" + count + R"(; ++i) sum += pointLights[i].position * pointLights[i].intensity;
  for (int i = 0; i < 6; ++i) {
    sum += directionalLights[i].direction * directionalLights[i].intensity;
    sum += spotLights[i].position + spotLights[i].direction + spotLights[i].intensity
         + vec3(spotLights[i].outerAngle * spotLights[i].innerAngle);
  }
  fragColor = vec4(sum, 1.0);
}
)";
}

inline constexpr const char* NEBULA_FRAGMENT = R"(#version 460 core
struct Nebula { vec3 color; vec3 offset; float scale; float intensity; float falloff; };
uniform Nebula nebulas[5];
uniform float time;
out vec4 fragColor;
void main() {
  vec3 c = vec3(time);
  for (int i = 0; i < 5; ++i)
    c += nebulas[i].color * nebulas[i].offset * nebulas[i].scale * nebulas[i].intensity * nebulas[i].falloff;
  fragColor = vec4(c, 1.0);
}
)";

// The value of a result that a test expects to succeed.
template <class T>
T loaded(Result<T> result) {
  if (!result) throw std::runtime_error(result.error().report());
  return std::move(*result);
}

inline ShaderProgram build(std::string_view vertex, std::string_view fragment) {
  auto program = ShaderProgram::from_vertex_fragment(vertex, fragment);
  if (!program) throw std::runtime_error(program.error().report());
  return std::move(*program);
}

}  // namespace veltrane::test_sources

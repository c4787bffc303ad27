#version 460 core

// Places a vertex of the scene and hands its world- and view-space position
// and normal to the G-buffer writer.

layout(location = 0) in vec3 position;
layout(location = 1) in vec3 normal;
layout(location = 2) in vec2 uv;

uniform mat4 modelMatrix;
uniform mat4 viewMatrix;
uniform mat4 projectMatrix;

out VS_OUT {
  vec3 worldPosition;
  vec3 viewPosition;
  vec3 worldNormal;
  vec3 viewNormal;
  vec2 uv;
} vs_out;

void main() {
  vec4 world = modelMatrix * vec4(position, 1.0);
  vec4 view = viewMatrix * world;
  gl_Position = projectMatrix * view;

  // Inverse-transposes keep normals perpendicular under non-uniform scale;
  // their lengths vary, and the readers normalise them.
  vec4 worldNormal4 = transpose(inverse(modelMatrix)) * vec4(normal, 1.0);
  vec4 viewNormal4 = transpose(inverse(viewMatrix)) * worldNormal4;

  vs_out.worldPosition = world.xyz / world.w;
  vs_out.viewPosition = view.xyz / view.w;
  vs_out.worldNormal = worldNormal4.xyz;
  vs_out.viewNormal = viewNormal4.xyz;
  vs_out.uv = uv;
}

#version 460 core

layout(location = 0) in vec3 position;
layout(location = 1) in vec3 velocity;
layout(location = 2) in vec4 color;
layout(location = 3) in float lifetime;

uniform mat4 viewProjectMatrix;

out VS_OUT {
  vec3 position;
  vec3 velocity;
  vec4 color;
  float lifetime;
} vs_out;

void main() {
  vs_out.position = position;
  vs_out.velocity = velocity;
  vs_out.color = color;
  vs_out.lifetime = lifetime;
  gl_Position = viewProjectMatrix * vec4(position, 1.0);
}

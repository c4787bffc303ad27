#version 460 core

layout (location = 0) in vec2 position;

out vec2 fragUv;

void main() {
    gl_Position = vec4(position, 0.0, 1.0);
    fragUv = (position + 1.0) / 2.0;
}

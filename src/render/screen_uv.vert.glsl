#version 460 core

// Full-screen triangle with uv running from 0 to 1 across the viewport, for
// the passes that shade the G-buffer pixel by pixel.

layout (location = 0) in vec2 position;

out VS_OUT {
    vec2 uv;
} vs_out;

void main() {
    gl_Position = vec4(position, 0.0, 1.0);
    vs_out.uv = (position + 1.0) / 2.0;
}

#version 460 core

// The box surface point in volume texture coordinates: s from box x, t from
// box z, r from box y reversed.

in VS_OUT {
    vec3 position;
} fs_in;

layout (location = 0) out vec3 fragPosition;

void main() {
    vec3 p = fs_in.position;
    fragPosition = vec3(p.x, p.z, 1.0 - p.y);
}

#version 460 core

// The inside of a large box around the world origin; the fragment stage
// turns each point into a view direction.

layout (location = 0) in vec3 position;

uniform vec3 boundingBoxSize = vec3(1000.0, 1000.0, 1000.0);
uniform mat4 modelMatrix;
uniform mat4 viewProjectMatrix;

out VS_OUT {
    vec3 position;
} vs_out;

void main() {
    vec4 world = modelMatrix * vec4(position * boundingBoxSize, 1.0);
    gl_Position = viewProjectMatrix * world;
    vs_out.position = (world / world.w).xyz / boundingBoxSize;
}

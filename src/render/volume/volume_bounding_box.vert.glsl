#version 460 core

// The volume's bounding box: the unit cube (corners at -1 and +1) scaled by
// the box size and placed by the model matrix. The cube's local coordinates,
// moved by 0.5, are handed on: the volume texture's unit cube is the central
// half of the box along each axis.

layout (location = 0) in vec3 position;

uniform vec3 boundingBoxSize;
uniform mat4 modelMatrix;
uniform mat4 viewProjectMatrix;

out VS_OUT {
    vec3 position;
} vs_out;

void main() {
    vec4 world = modelMatrix * vec4(position * boundingBoxSize, 1.0);
    gl_Position = viewProjectMatrix * world;
    vs_out.position = position + 0.5;
}

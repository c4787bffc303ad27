#version 460 core

// A volumetric fractal star field: a ray per pixel steps through a folded,
// repeating space and sums the fractal's measure, faded with distance.

uniform float time;
uniform float aspect;

in vec2 fragPosition;

out vec4 fragColor;

const int iterations = 17;
const float sparsity = 0.53;
const int volsteps = 18;
const float stepsize = 0.05;
const float zoom = 0.8;
const float frequencyVariation = 0.85;
const float speed = 0.1;
const float brightness = 0.0015;
const float distfading = 0.76;
const float saturation = 0.8;

// Turns (a, b) by one radian: a' = a cos 1 + b sin 1, b' = b cos 1 - a sin 1.
vec2 turn(vec2 p) {
    const float c = cos(1.0);
    const float s = sin(1.0);
    return vec2(p.x * c + p.y * s, p.y * c - p.x * s);
}

void main() {
    vec2 uv = vec2(fragPosition.x, fragPosition.y * aspect);
    vec3 dir = vec3(uv * zoom, 1.0);
    vec3 origin = vec3(1.0, 0.5, 0.5);
    vec3 forward = vec3(0.0, 0.0, 1.0);
    dir.xz = turn(dir.xz);
    dir.yz = turn(dir.yz);
    forward.xz = turn(forward.xz);
    forward.yz = turn(forward.yz);

    float travel = time * speed + 0.25;
    origin += forward * travel;
    // Samples slide along the ray with the travel instead of jumping by
    // whole steps.
    float shift = mod(travel, stepsize);
    float zoffset = -shift;
    shift /= stepsize;

    vec3 v = vec3(0.0);
    float s = 0.1;
    for (int r = 0; r < volsteps; ++r) {
        vec3 p = origin + (s + zoffset) * dir;
        p = abs(vec3(frequencyVariation) - mod(p, vec3(frequencyVariation * 2.0)));
        p *= 2.0;
        float previous = 0.0;
        float a = 0.0;
        for (int i = 0; i < iterations; ++i) {
            p = abs(p) / dot(p, p) - sparsity;
            float change = abs(length(p) - previous);
            a += i > 7 ? min(12.0, change) : change;
            previous = length(p);
        }
        a = a * a * a;
        float fade = pow(distfading, max(0.0, float(r) - shift));
        v += fade;
        if (r == 0) fade *= 1.0 - shift;
        if (r == volsteps - 1) fade *= shift;
        float s1 = s + zoffset;
        v += vec3(2.0 * s1, 4.0 * s1 * s1, 16.0 * s1 * s1 * s1 * s1) * a * brightness * fade;
        s += stepsize;
    }
    v = mix(vec3(length(v)), v, saturation);
    fragColor = vec4(v * 0.01, 1.0);
}

#version 460 core

const uint KERNEL_SIZE = 32u;
const float STRENGTH = 1.5;

in VS_OUT {
    vec2 uv;
} fs_in;

uniform sampler2D positions;
uniform sampler2D normals;
uniform vec3 samples[128];
uniform mat4 projectMatrix;
uniform float radius = 4.0;
uniform float bias = 0.25;

out float fragOcclusion;

// Sine-free hash (three floats to three floats in [0, 1)): stable across
// drivers, unlike fract(sin(x)).
vec3 hash33(vec3 p3) {
    p3 = fract(p3 * vec3(0.1031, 0.1030, 0.0973));
    p3 += dot(p3, p3.yxz + 33.33);
    return fract((p3.xxy + p3.yxx) * p3.zyx);
}

void main() {
    vec3 P = texture(positions, fs_in.uv).xyz;
    vec3 rawNormal = texture(normals, fs_in.uv).rgb;
    // Pixels without geometry hold a zero normal, which cannot be normalised;
    // they are not occluded, so the blur carries no undefined values into
    // the covered pixels next to them.
    if (rawNormal == vec3(0.0)) {
        fragOcclusion = 1.0;
        return;
    }
    vec3 N = normalize(rawNormal);

    vec3 seed = vec3(fs_in.uv.x, fs_in.uv.y, N.x) + P * 500.0 + 50.0;
    vec3 noise = normalize(hash33(seed));

    // Random rotation of the kernel about the normal.
    vec3 T = normalize(noise - N * dot(noise, N));
    vec3 B = cross(N, T);
    mat3 TBN = mat3(T, B, N);

    float occlusion = 0.0;
    for (uint i = 0u; i < KERNEL_SIZE; ++i) {
        vec3 S = P + (TBN * samples[i]) * radius;
        vec4 c = projectMatrix * vec4(S, 1.0);
        c /= c.w;
        vec2 suv = (c.xy + 1.0) / 2.0;
        float d = texture(positions, suv).z;
        // Occluders far from the fragment in depth count less.
        float range = smoothstep(0.0, 1.0, radius / abs(P.z - d));
        // The camera looks along -z: a larger z is nearer.
        occlusion += d >= S.z + bias ? range : 0.0;
    }

    float visibility = 1.0 - occlusion / float(KERNEL_SIZE);
    fragOcclusion = pow(visibility, STRENGTH);
}

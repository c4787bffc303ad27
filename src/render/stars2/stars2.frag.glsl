#version 460 core

// Five layers of domain-warped noise, composited front to back. The depth
// test runs first, so pixels behind scene geometry never pay for the noise.

layout (early_fragment_tests) in;

const int NUM_NEBULAS = 5;
const int NUM_STEPS = 5;

struct Nebula {
    vec3 color;
    vec3 offset;
    float scale;
    float intensity;
    float falloff;
};

uniform Nebula nebulas[NUM_NEBULAS];
uniform float time;

in VS_OUT {
    vec3 position;
} fs_in;

layout (location = 0) out vec4 fragColor;

// Classic 4D Perlin noise without lookup textures: the lattice hash is the
// permutation polynomial (34x + 1)x mod 289, gradients lie on the 4D
// cross-polytope.

vec4 mod289(vec4 x) {
    return x - floor(x * (1.0 / 289.0)) * 289.0;
}

vec4 permute(vec4 x) {
    return mod289((x * 34.0 + 1.0) * x);
}

vec4 taylorInvSqrt(vec4 r) {
    return 1.79284291400159 - 0.85373472095314 * r;
}

vec4 fade(vec4 t) {
    return t * t * t * (t * (t * 6.0 - 15.0) + 10.0);
}

// The gradient kernels of the four corners (x, y) = (0, 0), (1, 0), (0, 1),
// (1, 1) of one z-w face of the cell, from the corners' hashes and offsets.
vec4 faceKernels(vec4 hash, vec4 fx, vec4 fy, float fz, float fw) {
    vec4 gx = hash * (1.0 / 7.0);
    vec4 gy = floor(gx) * (1.0 / 7.0);
    vec4 gz = floor(gy) * (1.0 / 6.0);
    gx = fract(gx) - 0.5;
    gy = fract(gy) - 0.5;
    gz = fract(gz) - 0.5;
    vec4 gw = vec4(0.75) - abs(gx) - abs(gy) - abs(gz);
    vec4 sw = step(gw, vec4(0.0));
    gx -= sw * (step(0.0, gx) - 0.5);
    gy -= sw * (step(0.0, gy) - 0.5);
    vec4 norm = taylorInvSqrt(gx * gx + gy * gy + gz * gz + gw * gw);
    return norm * (gx * fx + gy * fy + gz * fz + gw * fw);
}

float cnoise(vec4 p) {
    vec4 cell = floor(p);
    vec4 i0 = mod289(cell);
    vec4 i1 = mod289(cell + 1.0);
    vec4 f0 = fract(p);
    vec4 f1 = f0 - 1.0;

    vec4 ix = vec4(i0.x, i1.x, i0.x, i1.x);
    vec4 iy = vec4(i0.y, i0.y, i1.y, i1.y);
    vec4 fx = vec4(f0.x, f1.x, f0.x, f1.x);
    vec4 fy = vec4(f0.y, f0.y, f1.y, f1.y);

    vec4 ixy = permute(permute(ix) + iy);
    vec4 ixyz0 = permute(ixy + i0.z);
    vec4 ixyz1 = permute(ixy + i1.z);
    vec4 n00 = faceKernels(permute(ixyz0 + i0.w), fx, fy, f0.z, f0.w);
    vec4 n01 = faceKernels(permute(ixyz0 + i1.w), fx, fy, f0.z, f1.w);
    vec4 n10 = faceKernels(permute(ixyz1 + i0.w), fx, fy, f1.z, f0.w);
    vec4 n11 = faceKernels(permute(ixyz1 + i1.w), fx, fy, f1.z, f1.w);

    vec4 t = fade(f0);
    vec4 nxy = mix(mix(n00, n01, t.w), mix(n10, n11, t.w), t.z);
    vec2 nx = mix(nxy.xy, nxy.zw, t.y);
    return 2.2 * mix(nx.x, nx.y, t.x);
}

float noise(vec3 v) {
    return 0.5 * cnoise(vec4(v, 0.0)) + 0.5;
}

float evalNebula(vec3 d, Nebula n) {
    // The whole domain drifts along x by one unit every 50 seconds.
    vec3 seed = d * n.scale + n.offset + vec3(time / 50.0, 0.0, 0.0);
    float f = pow(2.0, float(NUM_STEPS));
    vec3 w = vec3(0.0);
    for (int i = 0; i < NUM_STEPS; ++i) {
        w = vec3(noise(seed.xyz * f + w), noise(seed.yzx * f + w), noise(seed.zxy * f + w));
        f *= 0.5;
    }
    float v = noise(d * f + w) * n.intensity;
    return pow(min(1.0, v), n.falloff);
}

void main() {
    vec3 d = normalize(fs_in.position);
    vec4 c = vec4(0.0);
    float a = 0.0;
    for (int i = 0; i < NUM_NEBULAS; ++i) {
        if (nebulas[i].intensity == 0.0) continue;
        float intensity = evalNebula(d, nebulas[i]);
        c += (1.0 - a) * vec4(nebulas[i].color * intensity, intensity);
        a += (1.0 - a) * intensity;
    }
    fragColor = c;
}

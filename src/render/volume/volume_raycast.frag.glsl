#version 460 core

// Marches each pixel's ray through the density volume between the box's entry
// and exit points and composites the transfer function's premultiplied
// colours front to back. Where a face is missing the eye position (entry) or
// the scene's surface point (exit) stands in for it.

const float STEP_SIZE = 0.01;
const uint MAX_STEP_COUNT = 128u;

const uint MAXIMUM_INTENSITY_PROJECTION = 1u;
const uint ALPHA_COMPOSITING = 2u;
const uint FIRST_HIT_PROJECTION = 3u;
const float FIRST_HIT_THRESHOLD = 0.0001;

uniform sampler2D boundingBoxFront;
uniform sampler2D boundingBoxBack;
uniform uint method = ALPHA_COMPOSITING;
uniform highp sampler3D volume;
uniform sampler2D positions;
uniform highp sampler1D transferFunction;
uniform mat4 modelMatrix;
uniform mat4 viewProjectMatrix;
uniform vec3 eyePosition;
uniform vec3 boundingBoxSize;
// Every sample of `volume` outside this box is exactly 0 (texture
// coordinates; infinite when the texture gives no such box).
uniform vec3 nonzeroMin;
uniform vec3 nonzeroMax;
// Not set by the program. With false the entry point of a pixel without a
// front face is the eye position; with true it is the pixel's point on the
// near plane.
uniform bool respectNear = false;

in VS_OUT {
    vec2 uv;
} fs_in;

layout (location = 0) out vec4 fragColor;

// The bounding-box program's mapping of box points, for a world point.
vec3 worldSpaceToVolumeUv(vec4 p) {
    vec4 q = inverse(modelMatrix) * p;
    q = q / q.w;
    vec3 t = q.xyz / boundingBoxSize + 0.5;
    return vec3(t.x, t.z, 1.0 - t.y);
}

// Explicit level 0 here and in the march: in a loop whose trip count differs
// between neighbouring pixels the implicit level of detail is undefined.
vec4 tf(float density) {
    return textureLod(transferFunction, density, 0.0);
}

float sampleDensity(vec3 point) {
    return textureLod(volume, point, 0.0).r;
}

vec3 entryWithoutFrontFace() {
    if (respectNear) {
        vec4 near = inverse(viewProjectMatrix) * vec4(fs_in.uv * 2.0 - 1.0, -1.0, 1.0);
        return worldSpaceToVolumeUv(near / near.w);
    }
    return worldSpaceToVolumeUv(vec4(eyePosition, 1.0));
}

vec3 sceneExit() {
    return worldSpaceToVolumeUv(vec4(texture(positions, fs_in.uv).xyz, 1.0));
}

// The steps [first, end) of a march of `steps` steps from `front` along `dir`
// whose points can lie in the non-zero box, one step wider on either side.
// The other steps sample exactly 0, which changes no result (for alpha
// compositing as long as the transfer function maps 0 to no colour): the march
// skips them.
uvec2 stepsThatCanSample(vec3 front, vec3 dir, uint steps) {
  if (method == ALPHA_COMPOSITING && tf(0.0) != vec4(0.0)) return uvec2(0u, steps);
  if (any(greaterThan(nonzeroMin, nonzeroMax))) return uvec2(0u);  // no non-zero sample at all
  float enter = 0.0;
  float leave = float(steps);
  for (int k = 0; k < 3; ++k) {
    float perStep = STEP_SIZE * dir[k];
    if (perStep == 0.0) {
      if (front[k] < nonzeroMin[k] || front[k] > nonzeroMax[k]) return uvec2(0u);
      continue;
    }
    float a = (nonzeroMin[k] - front[k]) / perStep;
    float b = (nonzeroMax[k] - front[k]) / perStep;
    enter = max(enter, min(a, b));
    leave = min(leave, max(a, b));
  }
  if (!(enter <= leave)) return uvec2(0u);  // also when either is NaN
  uint first = uint(max(floor(enter) - 1.0, 0.0));
  uint end = uint(min(ceil(leave) + 2.0, float(steps)));
  return uvec2(first, max(first, end));
}

bool outsideUnitCube(vec3 t) {
    return any(greaterThan(t, vec3(1.0))) || any(lessThan(t, vec3(0.0)));
}

void main() {
    vec3 front = texture(boundingBoxFront, fs_in.uv).xyz;
    vec3 back = texture(boundingBoxBack, fs_in.uv).xyz;
    bool hasFront = any(notEqual(front, vec3(0.0)));
    bool hasBack = any(notEqual(back, vec3(0.0)));

    if (!hasFront && !hasBack) {
        front = entryWithoutFrontFace();
        if (outsideUnitCube(front)) discard;
        // The eye is inside the volume and scene geometry hides the box's back
        // faces: the ray ends on the scene surface.
        back = sceneExit();
    } else if (!hasFront) {
        // The eye is inside the box.
        front = entryWithoutFrontFace();
    } else if (!hasBack) {
        // The back face lies behind scene geometry: the ray ends on the scene.
        back = sceneExit();
        if (outsideUnitCube(back)) discard;
    }

    vec3 ray = back - front;
    vec3 dir = normalize(ray);
    uint steps = min(uint(length(ray) / STEP_SIZE), MAX_STEP_COUNT);
    uvec2 sampled = stepsThatCanSample(front, dir, steps);
    // The skipped steps still move the point one addition at a time, so each
    // sample is taken exactly where the full march would take it; `precise`
    // keeps the compiler from fusing or reordering the additions differently
    // in the two loops.
    precise vec3 point = front;
    for (uint i = 0u; i < sampled.x; ++i) point += STEP_SIZE * dir;
    vec4 result;

    if (method == MAXIMUM_INTENSITY_PROJECTION) {
        float m = 0.0;
        for (uint i = sampled.x; i < sampled.y; ++i) {
            m = max(sampleDensity(point), m);
            point += STEP_SIZE * dir;
        }
        result = tf(m);
    } else if (method == ALPHA_COMPOSITING) {
        vec4 c = vec4(0.0);
        float a = 0.0;
        for (uint i = sampled.x; i < sampled.y; ++i) {
            if (abs(1.0 - a) <= 0.001) break;
            vec4 s = tf(sampleDensity(point));
            c += (1.0 - a) * s;
            a += (1.0 - a) * s.a;
            point += STEP_SIZE * dir;
        }
        result = c;
    } else if (method == FIRST_HIT_PROJECTION) {
        result = vec4(0.0);
        for (uint i = sampled.x; i < sampled.y; ++i) {
            float d = sampleDensity(point);
            if (d > FIRST_HIT_THRESHOLD) {
                result = tf(d);
                break;
            }
            point += STEP_SIZE * dir;
        }
    } else {
        result = vec4(0.882, 0.082, 0.518, 1.0);
    }
    fragColor = result;
}

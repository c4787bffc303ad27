#version 460 core

// Expands each live particle into a quad around its clip position.

#define PARTICLE_TYPE_POINT 0u
#define PARTICLE_TYPE_BILLBOARD 1u

layout(points) in;
layout(triangle_strip, max_vertices = 4) out;

in VS_OUT {
  vec3 position;
  vec3 velocity;
  vec4 color;
  float lifetime;
} gs_in[];

out GS_OUT {
  vec4 color;
  vec2 relativePosition;
} gs_out;

uniform uint particleType;
// Billboard: half-width in clip units. Point: half-width in normalised device
// units (pixels / viewport width), so the square keeps its pixel size.
uniform float size;
uniform float aspect;  // viewport width / height

const vec2 CORNERS[4] = vec2[](vec2(-1.0, -1.0), vec2(1.0, -1.0), vec2(-1.0, 1.0), vec2(1.0, 1.0));

void main() {
  if (gs_in[0].lifetime <= 0.0) return;

  vec4 center = gl_in[0].gl_Position;
  vec2 extents = vec2(size, size * aspect);
  // Billboard offsets are applied before the perspective division, so quads
  // shrink with distance; point squares are scaled by w to cancel it.
  if (particleType == PARTICLE_TYPE_POINT) extents *= center.w;

  // A quad whose four corners lie beyond the same side of the view gives no
  // pixel: it is not emitted. The corners are center ± extents, as below.
  vec2 low = min(center.xy - extents, center.xy + extents);
  vec2 high = max(center.xy - extents, center.xy + extents);
  if (any(greaterThan(low, vec2(center.w))) || any(lessThan(high, vec2(-center.w)))) return;
  if (center.z > center.w || center.z < -center.w) return;

  for (int i = 0; i < 4; ++i) {
    gs_out.color = gs_in[0].color;
    gs_out.relativePosition = CORNERS[i];
    gl_Position = center + vec4(CORNERS[i] * extents, 0.0, 0.0);
    EmitVertex();
  }
  EndPrimitive();
}

#version 460 core

#define PARTICLE_TYPE_POINT 0u

in GS_OUT {
  vec4 color;
  vec2 relativePosition;
} fs_in;

uniform uint particleType;
uniform sampler2D billboardTexture;
uniform bool billboardTexturePresent = false;

out vec4 fragColor;

void main() {
  if (particleType == PARTICLE_TYPE_POINT) {
    fragColor = fs_in.color;
    return;
  }
  vec4 texel = vec4(1.0);
  if (billboardTexturePresent) {
    vec2 uv = (fs_in.relativePosition + 1.0) * 0.5;
    texel = texture(billboardTexture, uv);
    // Blending takes the per-channel maximum, so transparency is folded
    // into the colour.
    texel.rgb *= texel.a;
    texel.a = 1.0;
  }
  fragColor = texel * fs_in.color;
}

#version 460 core

// Writes one surface point of the scene into the six G-buffer layers.

in VS_OUT {
  vec3 worldPosition;
  vec3 viewPosition;
  vec3 worldNormal;
  vec3 viewNormal;
  vec2 uv;
} fs_in;

layout(location = 0) out vec3 fragWorldPosition;
layout(location = 1) out vec3 fragWorldNormal;
layout(location = 2) out vec3 fragAlbedo;
layout(location = 3) out vec3 fragAoRoughnessMetalness;
layout(location = 4) out vec3 fragViewPosition;
layout(location = 5) out vec3 fragViewNormal;

uniform vec4 albedo;
uniform sampler2D albedoTexture;
uniform bool albedoTexturePresent;
uniform float ao;
uniform float roughness;
uniform float metalness;
// Green channel scales roughness, blue channel scales metalness.
uniform sampler2D metalnessRoughnessTexture;
uniform bool metalnessRoughnessTexturePresent;

void main() {
  fragWorldPosition = fs_in.worldPosition;
  fragWorldNormal = fs_in.worldNormal;
  fragViewPosition = fs_in.viewPosition;
  fragViewNormal = fs_in.viewNormal;

  vec3 base = albedo.rgb;
  if (albedoTexturePresent) base *= texture(albedoTexture, fs_in.uv).rgb;
  fragAlbedo = base;

  float surfaceRoughness = roughness;
  float surfaceMetalness = metalness;
  if (metalnessRoughnessTexturePresent) {
    vec4 texel = texture(metalnessRoughnessTexture, fs_in.uv);
    surfaceRoughness *= texel.g;
    surfaceMetalness *= texel.b;
  }
  fragAoRoughnessMetalness = vec3(ao, surfaceRoughness, surfaceMetalness);
}

#version 460 core

#define POINT_LIGHT_COUNT 6
#define DIR_LIGHT_COUNT 6
#define SPOT_LIGHT_COUNT 6

const float PI = 3.1415926535897932384626433832795;
// Keeps every denominator away from zero at grazing angles and roughness 0.
const float EPSILON = 0.0000001;

struct PointLight {
    vec3 position;
    vec3 intensity;
};

struct DirectionalLight {
    vec3 direction;
    vec3 intensity;
};

struct SpotLight {
    vec3 position;
    vec3 direction;
    vec3 intensity;
    float outerAngle;
    float innerAngle;
};

in VS_OUT {
    vec2 uv;
} fs_in;

uniform vec3 eyePosition;
uniform PointLight pointLights[POINT_LIGHT_COUNT];
uniform DirectionalLight directionalLights[DIR_LIGHT_COUNT];
uniform SpotLight spotLights[SPOT_LIGHT_COUNT];

uniform sampler2D albedoTexture;
uniform sampler2D aoRoughnessMetalnessTexture;
uniform sampler2D ssaoTexture;
uniform sampler2D positionTexture;
uniform sampler2D normalTexture;

layout (location = 0) out vec4 fragColor;

// What one fragment needs for every light.
struct Surface {
    vec3 position;
    vec3 normal;
    vec3 view;
    vec3 albedo;
    float roughness;
    float metalness;
    vec3 f0;
};

vec3 F_Schlick(float HdotV, vec3 f0) {
    // With light and eye in one direction rounding can put HdotV above 1, and
    // pow of a negative base is undefined.
    return f0 + (1.0 - f0) * pow(clamp(1.0 - HdotV, 0.0, 1.0), 5.0);
}

// Trowbridge-Reitz (GGX) normal distribution.
float NDF_GGXTR(float NdotH, float roughness) {
    float r2 = roughness * roughness;
    float d = NdotH * NdotH * (r2 - 1.0) + 1.0;
    return r2 / max(PI * d * d, EPSILON);
}

float G_SchlickGGX(float NdotX, float k) {
    return NdotX / max(NdotX * (1.0 - k) + k, EPSILON);
}

float G_Smith(float NdotV, float NdotL, float roughness) {
    float k = (roughness + 1.0) * (roughness + 1.0) / 8.0;
    return G_SchlickGGX(NdotV, k) * G_SchlickGGX(NdotL, k);
}

vec3 BRDF_CookTorrance(float NdotH, float NdotV, float NdotL, vec3 F, float roughness) {
    float D = NDF_GGXTR(NdotH, roughness);
    float G = G_Smith(NdotV, NdotL, roughness);
    return D * G * F / max(4.0 * NdotV * NdotL, EPSILON);
}

// Outgoing radiance towards the eye for light arriving along l (unit vector
// from the surface towards the light).
vec3 getRadiance(Surface s, vec3 l, vec3 intensity, float attenuation) {
    vec3 h = normalize(s.view + l);
    float NdotV = max(dot(s.normal, s.view), 0.0);
    float NdotL = max(dot(s.normal, l), 0.0);
    float NdotH = max(dot(s.normal, h), 0.0);
    float HdotV = max(dot(h, s.view), 0.0);

    vec3 F = F_Schlick(HdotV, s.f0);
    vec3 kD = (1.0 - F) * (1.0 - s.metalness);
    vec3 specular = BRDF_CookTorrance(NdotH, NdotV, NdotL, F, s.roughness);
    return (kD * s.albedo / PI + specular) * intensity * attenuation * NdotL;
}

vec3 getDirectionalLightRadiance(Surface s, DirectionalLight light) {
    if (light.intensity == vec3(0.0)) {
        return vec3(0.0);
    }
    vec3 l = normalize(-light.direction);
    return getRadiance(s, l, light.intensity, 1.0);
}

// Unit vector from the surface towards a light at lightPosition, with the
// inverse-square fall-off of its distance.
vec3 towardsPointLight(Surface s, vec3 lightPosition, out float attenuation) {
    vec3 toLight = lightPosition - s.position;
    float d = length(toLight);
    attenuation = 1.0 / (d * d);
    return toLight / d;
}

vec3 getPointLightRadiance(Surface s, PointLight light) {
    if (light.intensity == vec3(0.0)) {
        return vec3(0.0);
    }
    float attenuation;
    vec3 l = towardsPointLight(s, light.position, attenuation);
    return getRadiance(s, l, light.intensity, attenuation);
}

vec3 getSpotLightRadiance(Surface s, SpotLight light) {
    if (light.intensity == vec3(0.0)) {
        return vec3(0.0);
    }
    float attenuation;
    vec3 l = towardsPointLight(s, light.position, attenuation);
    float cosTheta = max(dot(l, normalize(-light.direction)), 0.0);
    attenuation *= smoothstep(cos(light.outerAngle), cos(light.innerAngle), cosTheta);
    return getRadiance(s, l, light.intensity, attenuation);
}

void main() {
    vec3 position = texture(positionTexture, fs_in.uv).xyz;
    // The G-buffer is cleared to zero: no geometry was drawn here.
    if (position == vec3(0.0)) {
        discard;
    }

    Surface s;
    s.position = position;
    vec3 normal = texture(normalTexture, fs_in.uv).xyz;
    s.view = normalize(eyePosition - position);
    s.albedo = texture(albedoTexture, fs_in.uv).rgb;
    vec3 aoRoughnessMetalness = texture(aoRoughnessMetalnessTexture, fs_in.uv).rgb;
    float ao = aoRoughnessMetalness.r;
    s.roughness = aoRoughnessMetalness.g;
    s.metalness = aoRoughnessMetalness.b;
    float occlusion = texture(ssaoTexture, fs_in.uv).r;
    s.f0 = mix(vec3(0.04), s.albedo, s.metalness);

    vec3 Lo = vec3(0.0);
    // A primitive without normals leaves a zero normal, which has no direction
    // to light from (and cannot be normalised): the ambient term alone lights
    // such a pixel.
    if (normal != vec3(0.0)) {
        s.normal = normalize(normal);
        for (int i = 0; i < POINT_LIGHT_COUNT; ++i) {
            Lo += getPointLightRadiance(s, pointLights[i]);
        }
        for (int i = 0; i < DIR_LIGHT_COUNT; ++i) {
            Lo += getDirectionalLightRadiance(s, directionalLights[i]);
        }
        for (int i = 0; i < SPOT_LIGHT_COUNT; ++i) {
            Lo += getSpotLightRadiance(s, spotLights[i]);
        }
    }

    Lo += s.albedo * ao;
    Lo *= occlusion;
    fragColor = vec4(Lo, 1.0);
}

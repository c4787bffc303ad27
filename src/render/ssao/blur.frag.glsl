#version 460 core

const int KERNEL_SIZE = 5;

uniform sampler2D targetTexture;
uniform bool isHorizontal;
// Gaussian of standard deviation about 2 texels; weights[0] is the centre,
// weights[i] each of the two taps i texels away. They sum to 0.98139992.
uniform float weights[KERNEL_SIZE] = float[](
    0.19859610213125314,
    0.17571363439579307,
    0.12170274650962626,
    0.06598396774984912,
    0.028001560233780885
);

in vec2 fragUv;

out vec4 fragColor;

void main() {
    vec2 texel = 1.0 / vec2(textureSize(targetTexture, 0));
    vec2 step = isHorizontal ? vec2(texel.x, 0.0) : vec2(0.0, texel.y);

    vec3 result = texture(targetTexture, fragUv).rgb * weights[0];
    for (int i = 1; i < KERNEL_SIZE; ++i) {
        result += weights[i] * texture(targetTexture, fragUv + step * float(i)).rgb;
        result += weights[i] * texture(targetTexture, fragUv - step * float(i)).rgb;
    }
    fragColor = vec4(result, 1.0);
}

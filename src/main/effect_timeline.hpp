#pragma once

#include "core/duration.hpp"
#include "core/shared.hpp"

namespace veltrane {

struct SsaoOcclusionShader;

// From 33 s of the show on, the ambient occlusion samples a fifteenth of its
// initial radius with a fifteenth of its bias: set again in every fixed step.
inline constexpr float SSAO_CHANGE_TIME = 33.0f;
inline constexpr float LATE_SSAO_RADIUS = 4.0f / 15.0f;
inline constexpr float LATE_SSAO_BIAS = 0.25f / 15.0f;

void apply_effect_timeline(const Shared<SsaoOcclusionShader>& ssao_shader, Duration elapsed);

}  // namespace veltrane

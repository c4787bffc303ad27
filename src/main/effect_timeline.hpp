#pragma once

#include "core/duration.hpp"
#include "core/shared.hpp"
#include "core/show_timeline.hpp"

namespace veltrane {

struct SsaoOcclusionShader;

// From the main burn's cut-off (33 s) on, the ambient occlusion samples a
// fifteenth of its initial radius with a fifteenth of its bias, for the
// close-ups of the coast: set again in every fixed step.
inline constexpr float SSAO_CHANGE_TIME = CUTOFF_TIME;
inline constexpr float LATE_SSAO_RADIUS = 4.0f / 15.0f;
inline constexpr float LATE_SSAO_BIAS = 0.25f / 15.0f;

void apply_effect_timeline(const Shared<SsaoOcclusionShader>& ssao_shader, Duration elapsed);

}  // namespace veltrane

/*
 * Does nothing before SSAO_CHANGE_TIME; from then on each call binds the occlusion program and
 * sets its late radius and bias.
 */
#include "main/effect_timeline.hpp"

#include "render/ssao/occlusion_shader.hpp"

namespace veltrane {

void apply_effect_timeline(const Shared<SsaoOcclusionShader>& ssao_shader, Duration elapsed) {
  if (elapsed.as_secs_f32() < SSAO_CHANGE_TIME) return;
  ssao_shader.write()->program.use();
  ssao_shader.write()->uniforms.radius.set(LATE_SSAO_RADIUS);
  ssao_shader.write()->uniforms.bias.set(LATE_SSAO_BIAS);
}

}  // namespace veltrane

#pragma once

// The kinds of render passes. A pass reports its kind; a scene object carries
// one as its tag and is drawn by a pass when the tag is All or that pass's kind.
// ForwardPass, SsaoGeometryPass and StarsPass name kinds that no pass of the
// program reports (the star-field program is built but never drawn), and None
// and All are tags only: an object tagged ForwardPass, SsaoGeometryPass,
// StarsPass or None is drawn by no pass.

#include <array>
#include <cstdint>
#include <string_view>

namespace veltrane {

enum class RenderPass : std::uint8_t {
  BlitAttachmentPass = 0,
  DeferredPbrGeometryPass = 1,
  DeferredPbrLightingPass = 2,
  ForwardPass = 3,
  ParticleRenderPass = 4,
  SsaoGeometryPass = 5,
  SsaoOcclusionPass = 6,
  SsaoBlurPass = 7,
  StarsPass = 8,
  Stars2Pass = 9,
  VolumeBoundingBoxPass = 10,
  VolumeRaycastPass = 11,
  None = 12,
  All = 13,
};

inline constexpr std::array<std::string_view, 14> RENDER_PASS_NAMES = {
    "BlitAttachmentPass",    "DeferredPbrGeometryPass", "DeferredPbrLightingPass",
    "ForwardPass",           "ParticleRenderPass",      "SsaoGeometryPass",
    "SsaoOcclusionPass",     "SsaoBlurPass",            "StarsPass",
    "Stars2Pass",            "VolumeBoundingBoxPass",   "VolumeRaycastPass",
    "None",                  "All",
};

// The variant's name, as in the enumeration.
constexpr std::string_view to_string(RenderPass pass) {
  const auto index = static_cast<std::size_t>(pass);
  return index < RENDER_PASS_NAMES.size() ? RENDER_PASS_NAMES[index] : "?";
}

// The kind named by a glTF node's tag, in any letter case (Unicode upper-case
// mapping, nothing trimmed). A name that matches no kind logs
// "Unknown render pass: {name}" at Warn and gives None.
RenderPass render_pass_from_name(std::string_view name);

// Whether an object with this tag takes part in a drawing by a pass of kind.
constexpr bool render_pass_draws(RenderPass tag, RenderPass kind) {
  return tag == RenderPass::All || tag == kind;
}

}  // namespace veltrane

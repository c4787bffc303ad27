#include "render/render_pass.hpp"

#include <optional>
#include <string>

#include "core/log.hpp"
#include "core/utf8.hpp"

namespace veltrane {
namespace {

// The upper-case form of a name as far as it can equal a kind's name: every
// kind's name is ASCII, so a character whose full upper-case mapping leaves
// ASCII makes the name match nothing (nullopt). These are the only non-ASCII
// characters whose upper-case mapping is all ASCII.
std::optional<std::string> ascii_upper(std::string_view name) {
  std::string upper;
  upper.reserve(name.size());
  for (std::size_t at = 0; at < name.size();) {
    const auto code = decode_utf8_at(name, at);
    if (!code) return std::nullopt;
    if (*code < 0x80) {
      const auto c = static_cast<char>(*code);
      upper.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
      continue;
    }
    switch (*code) {
      case 0x00DF: upper += "SS"; break;   // sharp s
      case 0x0131: upper += "I"; break;    // dotless i
      case 0x017F: upper += "S"; break;    // long s
      case 0xFB00: upper += "FF"; break;   // the Latin ligatures
      case 0xFB01: upper += "FI"; break;
      case 0xFB02: upper += "FL"; break;
      case 0xFB03: upper += "FFI"; break;
      case 0xFB04: upper += "FFL"; break;
      case 0xFB05:
      case 0xFB06: upper += "ST"; break;
      default: return std::nullopt;
    }
  }
  return upper;
}

}  // namespace

RenderPass render_pass_from_name(std::string_view name) {
  if (const auto upper = ascii_upper(name)) {
    for (std::size_t i = 0; i < RENDER_PASS_NAMES.size(); ++i) {
      if (ascii_upper(RENDER_PASS_NAMES[i]) == upper) return static_cast<RenderPass>(i);
    }
  }
  static const auto logger = logging::get("veltrane::render::render_pass");
  VLOG_WARN(logger, "Unknown render pass: {}", name);
  return RenderPass::None;
}

}  // namespace veltrane

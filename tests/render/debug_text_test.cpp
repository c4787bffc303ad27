/*
 * Checks the debug text of three render passes, built from their create functions. Each case gives
 * the expected type name, the field names in declaration order, and a callable that makes the pass
 * and returns its to_string output. The test checks that the text starts with the type name and
 * brace, and that each field label follows the previous one.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "render/deferred/lighting_pass.hpp"
#include "render/ssao/blur_pass.hpp"
#include "render/ssao/occlusion_pass.hpp"
#include "support/gl_test.hpp"

namespace veltrane::testing {
namespace {

struct DebugTextCase {
  std::string type;
  std::vector<std::string> fields;  // in declaration order
  std::function<std::string()> text;
  friend void PrintTo(const DebugTextCase& c, std::ostream* out) { *out << c.type; }
};

class DebugTextTest : public GlTest, public ::testing::WithParamInterface<DebugTextCase> {};

template <class Made>
std::string text_of(Made made) {
  // A failed create is reported here. The empty string returned then fails the prefix check too.
  EXPECT_TRUE(made.has_value());
  return made ? (*made)->to_string() : "";
}

// Each names its type, then its fields by name in declaration order.
TEST_P(DebugTextTest, NamesTheTypeAndItsFieldsInOrder) {
  const std::string text = GetParam().text();
  // rfind from position 0 matches only at the start, so this is a prefix test on "Type { ".
  ASSERT_EQ(text.rfind(GetParam().type + " { ", 0), 0u) << text.substr(0, 80);
  std::size_t at = 0;
  for (const auto& field : GetParam().fields) {
    // Each search resumes at the previous match, so a field whose label only appears earlier in
    // the text fails.
    at = text.find(field + ": ", at);
    ASSERT_NE(at, std::string::npos) << field;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Passes, DebugTextTest,
    ::testing::Values(
        DebugTextCase{"DeferredPbrLightingPass",
                      {"positions", "normals", "albedo", "ao_roughness_metalness", "ssao", "color", "shader",
                       "program", "eye_position", "point_lights", "directional_lights", "spot_lights",
                       "position_texture", "normal_texture", "albedo_texture", "ao_roughness_metalness_texture",
                       "ssao_texture"},
                      [] { return text_of(DeferredPbrLightingPass::create()); }},
        DebugTextCase{"SsaoOcclusionPass",
                      {"positions", "normals", "occlusion", "kernel_samples", "shader", "program", "positions",
                       "normals", "samples", "project_matrix", "bias", "radius"},
                      [] { return text_of(SsaoOcclusionPass::create()); }},
        DebugTextCase{"SsaoBlurPass",
                      {"is_horizontal", "occlusion", "blurred", "shader", "program", "target_texture",
                       "is_horizontal", "weights"},
                      [] { return text_of(SsaoBlurPass::create(true)); }}),
    [](const auto& info) { return info.param.type; });

}  // namespace
}  // namespace veltrane::testing

/*
 * Checks the mapping between RenderPass values and their names. render_pass_from_name matches a
 * name without regard to case, using full Unicode upper-casing, and for any name it does not know
 * it returns None and logs one warning. The table of kinds pins each enumerator's stored value and
 * text form in both directions.
 */
#include "render/render_pass.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <iterator>
#include <string>

#include <fmt/format.h>

#include "support/log_capture.hpp"

namespace veltrane {
namespace {

using testing::LogCapture;

struct NameCase {
  std::string name;
  RenderPass expected;
  // Whether exactly one warning is expected; an unknown name also returns None, so only the
  // warning tells it apart from "None".
  bool warns;
};

class RenderPassFromName : public ::testing::TestWithParam<NameCase> {};

TEST_P(RenderPassFromName, MapsNameAndWarnsOnlyForUnknownOnes) {
  // Created before the lookup so that any warning it logs is captured.
  const LogCapture log;
  const auto& c = GetParam();
  EXPECT_EQ(render_pass_from_name(c.name), c.expected);
  const auto lines = log.lines();
  if (c.warns) {
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].level, spdlog::level::warn);
    EXPECT_EQ(lines[0].logger, "veltrane::render::render_pass");
    EXPECT_EQ(lines[0].message, "Unknown render pass: " + c.name);
  } else {
    EXPECT_TRUE(lines.empty());
  }
}

// Case never matters, but spaces around a name do: they are not trimmed and the name is unknown.
INSTANTIATE_TEST_SUITE_P(
    Names, RenderPassFromName,
    ::testing::Values(
        NameCase{"All", RenderPass::All, false}, NameCase{"all", RenderPass::All, false},
        NameCase{"ALL", RenderPass::All, false}, NameCase{"None", RenderPass::None, false},
        NameCase{"deferredpbrgeometrypass", RenderPass::DeferredPbrGeometryPass, false},
        NameCase{"dEfErReDpBrLiGhTiNgPaSs", RenderPass::DeferredPbrLightingPass, false},
        NameCase{"Stars2Pass", RenderPass::Stars2Pass, false},
        NameCase{"StarsPass", RenderPass::StarsPass, false},
        NameCase{"forwardpass", RenderPass::ForwardPass, false},
        // Full Unicode upper-casing: long s and dotless i map to ASCII letters.
        NameCase{"\xC5\xBFtarsPass", RenderPass::StarsPass, false},
        NameCase{"blitattachmentpa\xC3\x9F", RenderPass::BlitAttachmentPass, false},
        NameCase{"\xC4\xB1", RenderPass::None, true},
        NameCase{"", RenderPass::None, true}, NameCase{" All", RenderPass::None, true},
        NameCase{"All ", RenderPass::None, true}, NameCase{"Everything", RenderPass::None, true},
        NameCase{"\xC3\x84ll", RenderPass::None, true},
        // A malformed sequence matches nothing and is shown as received.
        NameCase{"A\xFFll", RenderPass::None, true},
        // So does an encoded surrogate, which is not UTF-8.
        NameCase{"All\xED\xA0\x80", RenderPass::None, true}),
    [](const auto& info) {
      // Letters and digits as they are, any other byte by its code.
      std::string name;
      // Test names may hold only letters, digits and underscores, so any other byte is written as
      // _x and two hex digits; an empty name becomes "empty".
      for (const unsigned char c : info.param.name)
        name += std::isalnum(c) ? std::string(1, static_cast<char>(c)) : fmt::format("_x{:02X}", c);
      return name.empty() ? std::string("empty") : name;
    });

// The fourteen kinds with their stored values and text forms, written out:
// a misspelt or reordered name in the table of names shows here.
struct KindCase {
  RenderPass kind;
  int value;
  const char* name;
};

constexpr KindCase KINDS[] = {
    {RenderPass::BlitAttachmentPass, 0, "BlitAttachmentPass"},
    {RenderPass::DeferredPbrGeometryPass, 1, "DeferredPbrGeometryPass"},
    {RenderPass::DeferredPbrLightingPass, 2, "DeferredPbrLightingPass"},
    {RenderPass::ForwardPass, 3, "ForwardPass"},
    {RenderPass::ParticleRenderPass, 4, "ParticleRenderPass"},
    {RenderPass::SsaoGeometryPass, 5, "SsaoGeometryPass"},
    {RenderPass::SsaoOcclusionPass, 6, "SsaoOcclusionPass"},
    {RenderPass::SsaoBlurPass, 7, "SsaoBlurPass"},
    {RenderPass::StarsPass, 8, "StarsPass"},
    {RenderPass::Stars2Pass, 9, "Stars2Pass"},
    {RenderPass::VolumeBoundingBoxPass, 10, "VolumeBoundingBoxPass"},
    {RenderPass::VolumeRaycastPass, 11, "VolumeRaycastPass"},
    {RenderPass::None, 12, "None"},
    {RenderPass::All, 13, "All"},
};

TEST(RenderPassNames, EveryKindHasItsValueAndIsNamedByItsTextForm) {
  // The enum is stored in one byte.
  static_assert(sizeof(RenderPass) == 1);
  // KINDS and RENDER_PASS_NAMES must hold the same count, so a kind added to only one of them
  // fails to compile.
  static_assert(std::size(KINDS) == RENDER_PASS_NAMES.size());
  for (const auto& c : KINDS) {
    // A fresh capture for each kind: a warning here would mean an exact text form is not
    // recognised.
    const LogCapture log;
    EXPECT_EQ(static_cast<int>(c.kind), c.value) << c.name;
    EXPECT_EQ(to_string(c.kind), c.name) << c.value;
    // Each text form read back gives the kind it came from.
    EXPECT_EQ(render_pass_from_name(c.name), c.kind) << c.name;
    EXPECT_TRUE(log.lines().empty()) << c.name;
  }
}

}  // namespace
}  // namespace veltrane

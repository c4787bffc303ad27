/*
 * Tests grouped uniforms: light and nebula structures loaded either as a single group or as a
 * fixed-size array through ArrayUniformImpl. The fixture builds a lighting program and a nebula
 * program for each test. Loading resolves every member as name[i].member, and each stored location
 * is compared with glGetUniformLocation. Setting a Uniform wrapper from records must issue one
 * upload per member, item by item and member by member. The tests check this through recorder
 * calls reduced to a name and a location, then confirm the values by reading them back. Error
 * chains on a missing member and the to_string debug text are checked as well.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "shader/array_uniform.hpp"
#include "shader/light_uniforms.hpp"
#include "shader/nebula_uniform.hpp"
#include "shader/program.hpp"
#include "support/gl_test.hpp"
#include "test_sources.hpp"

namespace veltrane {
namespace {

using namespace test_sources;
using testing::GlCallRecorder;
using testing::GlTest;

using PointLights = ArrayUniformImpl<PointLightUniformImpl, 6>;
using DirectionalLights = ArrayUniformImpl<DirectionalLightUniformImpl, 6>;
using SpotLights = ArrayUniformImpl<SpotLightUniformImpl, 6>;
using Nebulas = ArrayUniformImpl<NebulaUniformImpl, 5>;

class UniformGroups : public GlTest {
 protected:
  void SetUp() override {
    GlTest::SetUp();
    lighting_.emplace(build(PLAIN_VERTEX, lighting_fragment()));
    nebula_.emplace(build(PLAIN_VERTEX, NEBULA_FRAGMENT));
  }

  GLint location(const ShaderProgram& program, const std::string& name) {
    return glGetUniformLocation(program.handle(), name.c_str());
  }
  glm::vec3 read_vec3(const ShaderProgram& program, const std::string& name) {
    // The -1 fill makes any component the query leaves unwritten stand out.
    glm::vec3 value(-1.0f);
    glGetUniformfv(program.handle(), location(program, name), &value.x);
    return value;
  }
  float read_float(const ShaderProgram& program, const std::string& name) {
    float value = -1.0f;
    glGetUniformfv(program.handle(), location(program, name), &value);
    return value;
  }

  // One recorded upload call: name, location and the float value (vectors: the first component).
  struct Upload {
    std::string call;
    GLint location;
  };
  // Every upload takes the location as its first argument, so only that argument is kept next to
  // the call name.
  static std::vector<Upload> uploads(const GlCallRecorder& recorder) {
    std::vector<Upload> out;
    // at(0) throws on a recorded call without arguments instead of reading past the end.
    for (const auto& call : recorder.calls()) out.push_back({call.name, static_cast<GLint>(call.args.at(0))});
    return out;
  }

  std::optional<ShaderProgram> lighting_;
  std::optional<ShaderProgram> nebula_;
};

TEST_F(UniformGroups, ArraysLoadEveryMemberOfEveryItem) {
  const auto spots = loaded(SpotLights::load(*lighting_, "spotLights"));
  for (int i = 0; i < 6; ++i) {
    const std::string base = "spotLights[" + std::to_string(i) + "]";
    const SpotLightUniformImpl& item = spots.items[i];
    EXPECT_EQ(item.position.data.uniform.location, location(*lighting_, base + ".position"));
    EXPECT_EQ(item.direction.data.uniform.location, location(*lighting_, base + ".direction"));
    EXPECT_EQ(item.intensity.data.uniform.location, location(*lighting_, base + ".intensity"));
    EXPECT_EQ(item.outer_angle.data.uniform.location, location(*lighting_, base + ".outerAngle"));
    EXPECT_EQ(item.inner_angle.data.uniform.location, location(*lighting_, base + ".innerAngle"));
    EXPECT_EQ(item.intensity.data.data, glm::vec3(0.0f)) << "structures have no initialisers";
  }
  const auto points = loaded(PointLights::load(*lighting_, "pointLights"));
  // Spot checks on the last item, index 5 of 6, show that loading ran to the end of each array.
  EXPECT_EQ(points.items[5].intensity.data.uniform.location, location(*lighting_, "pointLights[5].intensity"));
  const auto directionals = loaded(DirectionalLights::load(*lighting_, "directionalLights"));
  EXPECT_EQ(directionals.items[3].direction.data.uniform.location,
            location(*lighting_, "directionalLights[3].direction"));
  const auto nebulas = loaded(Nebulas::load(*nebula_, "nebulas"));
  EXPECT_EQ(nebulas.items[4].falloff.data.uniform.location, location(*nebula_, "nebulas[4].falloff"));
}

TEST_F(UniformGroups, SpotLightSetUploadsFiveMembersPerItemInOrder) {
  // Wrapping the loaded array in Uniform gives it a set that takes a whole array of records.
  auto spots = Uniform<SpotLights>{loaded(SpotLights::load(*lighting_, "spotLights"))};
  std::array<SpotLight, 6> records{};
  for (int i = 0; i < 6; ++i) {
    const float f = static_cast<float>(i);
    // Every value differs by item, which exposes swapped items or members. For example, item 2
    // gets position (2,1,2), direction (0,2,-1), intensity (12,12,12), outer angle 2.5 and inner
    // angle 2.25.
    records[i] = {glm::vec3(f, 1, 2), glm::vec3(0, f, -1), glm::vec3(10 + f), 0.5f + f, 0.25f + f};
  }
  // Uploads act on the current program, so the lighting program is made current before set.
  lighting_->use();
  GlCallRecorder recorder;
  spots.set(records);
  const auto calls = uploads(recorder);
  // The calls were copied out first. Clearing drops them, so the read-back queries below are not
  // mixed into them.
  recorder.clear();
  // 6 items times 5 members gives 30 uploads.
  ASSERT_EQ(calls.size(), 30u);
  for (int i = 0; i < 6; ++i) {
    const std::string base = "spotLights[" + std::to_string(i) + "]";
    const std::pair<const char*, const char*> expected[] = {
        {"glUniform3fv", ".position"}, {"glUniform3fv", ".direction"}, {"glUniform3fv", ".intensity"},
        {"glUniform1f", ".outerAngle"}, {"glUniform1f", ".innerAngle"}};
    for (int m = 0; m < 5; ++m) {
      // Item i's member m is call i*5+m. For example, item 3's innerAngle is call 19.
      const Upload& call = calls[i * 5 + m];
      EXPECT_EQ(call.call, expected[m].first) << base << expected[m].second;
      EXPECT_EQ(call.location, location(*lighting_, base + expected[m].second)) << base << expected[m].second;
    }
    EXPECT_EQ(read_vec3(*lighting_, base + ".position"), records[i].position);
    EXPECT_EQ(read_vec3(*lighting_, base + ".direction"), records[i].direction);
    EXPECT_EQ(read_vec3(*lighting_, base + ".intensity"), records[i].intensity);
    EXPECT_EQ(read_float(*lighting_, base + ".outerAngle"), records[i].outer_angle) << "angles go unchanged";
    EXPECT_EQ(read_float(*lighting_, base + ".innerAngle"), records[i].inner_angle);
    // The member's cache holds the uploaded angle as well.
    EXPECT_EQ(spots.data.items[i].inner_angle.data.data, records[i].inner_angle);
  }
}

TEST_F(UniformGroups, NebulaSetUploadsColorOffsetThenScalars) {
  auto nebulas = Uniform<Nebulas>{loaded(Nebulas::load(*nebula_, "nebulas"))};
  std::array<Nebula, 5> records{};
  for (int i = 0; i < 5; ++i) {
    const float f = static_cast<float>(i);
    records[i] = {glm::vec3(0.1f * f), glm::vec3(-100 + f), 3.0f + f, 0.8f, 4.0f + f};
  }
  nebula_->use();
  GlCallRecorder recorder;
  nebulas.set(records);
  const auto calls = uploads(recorder);
  // 5 nebulas times 5 members gives 25 uploads.
  ASSERT_EQ(calls.size(), 25u);
  const char* order[] = {"glUniform3fv", "glUniform3fv", "glUniform1f", "glUniform1f", "glUniform1f"};
  // c % 5 is the member's place within its item: two vector members, then three scalars.
  for (std::size_t c = 0; c < calls.size(); ++c) EXPECT_EQ(calls[c].call, order[c % 5]) << c;
  for (int i = 0; i < 5; ++i) {
    const std::string base = "nebulas[" + std::to_string(i) + "]";
    EXPECT_EQ(calls[i * 5].location, location(*nebula_, base + ".color"));
    // falloff is the last member, so item i ends at call i*5+4.
    EXPECT_EQ(calls[i * 5 + 4].location, location(*nebula_, base + ".falloff"));
    EXPECT_EQ(read_vec3(*nebula_, base + ".color"), records[i].color);
    EXPECT_EQ(read_vec3(*nebula_, base + ".offset"), records[i].offset);
    EXPECT_EQ(read_float(*nebula_, base + ".scale"), records[i].scale);
    EXPECT_EQ(read_float(*nebula_, base + ".intensity"), records[i].intensity);
    EXPECT_EQ(read_float(*nebula_, base + ".falloff"), records[i].falloff);
  }
}

TEST_F(UniformGroups, TwoMemberLightArraysUploadTwoVectorsPerItem) {
  auto points = Uniform<PointLights>{loaded(PointLights::load(*lighting_, "pointLights"))};
  auto directionals = Uniform<DirectionalLights>{loaded(DirectionalLights::load(*lighting_, "directionalLights"))};
  std::array<PointLight, 6> point_records{};
  std::array<DirectionalLight, 6> directional_records{};
  for (int i = 0; i < 6; ++i) {
    point_records[i] = {glm::vec3(i, 0, 0), glm::vec3(0, i, 0)};
    directional_records[i] = {glm::vec3(0, 0, -i), glm::vec3(i)};
  }
  lighting_->use();
  GlCallRecorder recorder;
  points.set(point_records);
  directionals.set(directional_records);
  const auto calls = uploads(recorder);
  // 6 point lights times 2, plus 6 directional lights times 2, gives 24 uploads.
  ASSERT_EQ(calls.size(), 24u);
  for (const Upload& call : calls) EXPECT_EQ(call.call, "glUniform3fv");
  // Point lights are uploaded first, so item 5's position is call 5*2+0 = 10.
  EXPECT_EQ(calls[10].location, location(*lighting_, "pointLights[5].position"));
  // Directional lights start at call 12, so item 5's intensity is call 12+5*2+1 = 23.
  EXPECT_EQ(calls[23].location, location(*lighting_, "directionalLights[5].intensity"));
  EXPECT_EQ(read_vec3(*lighting_, "pointLights[4].intensity"), point_records[4].intensity);
  EXPECT_EQ(read_vec3(*lighting_, "directionalLights[2].direction"), directional_records[2].direction);
}

TEST_F(UniformGroups, ArrayLoadReportsTheFirstMemberOfTheFirstFailingItem) {
  // The program declares five point lights: the sixth has no members at all.
  const ShaderProgram partial = build(PLAIN_VERTEX, lighting_fragment(5));
  const auto points = PointLights::load(partial, "pointLights");
  ASSERT_FALSE(points);
  // The chain lists the innermost message first: the member that failed, then the item context
  // that the array adds.
  EXPECT_EQ(points.error().chain(), (std::vector<std::string>{"failed to load uniform 'pointLights[5].position'",
                                                              "failed to load item 5 of uniform named pointLights"}));
  // The other arrays of the same program are complete.
  EXPECT_TRUE(SpotLights::load(partial, "spotLights"));
}

TEST_F(UniformGroups, GroupLoadsUnderAPlainNameAndFailsWithoutContext) {
  // A group loaded under a plain name looks up its members as sun.direction and sun.intensity.
  auto sun = Uniform<DirectionalLightUniformImpl>{loaded(DirectionalLightUniformImpl::load(*lighting_, "sun"))};
  lighting_->use();
  GlCallRecorder recorder;
  sun.set(DirectionalLight{glm::vec3(0, -1, 0), glm::vec3(3)});
  const auto calls = uploads(recorder);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].location, location(*lighting_, "sun.direction"));
  EXPECT_EQ(calls[1].location, location(*lighting_, "sun.intensity"));
  EXPECT_EQ(read_vec3(*lighting_, "sun.intensity"), glm::vec3(3));

  const auto moon = DirectionalLightUniformImpl::load(*lighting_, "moon");
  ASSERT_FALSE(moon);
  // The direction member is tried first and fails. No item context is added outside an array.
  EXPECT_EQ(moon.error().chain(), std::vector<std::string>{"failed to load uniform 'moon.direction'"});
  // A group fails on its first missing member, whichever it is.
  const auto half = SpotLightUniformImpl::load(*nebula_, "nebulas[0]");
  ASSERT_FALSE(half);
  EXPECT_EQ(half.error().outermost(), "failed to load uniform 'nebulas[0].position'");
}

TEST_F(UniformGroups, DebugTextListsGroupsAndItems) {
  const auto sun = loaded(DirectionalLightUniformImpl::load(*lighting_, "sun"));
  EXPECT_EQ(sun.to_string(), "DirectionalLightUniformImpl { direction: " + sun.direction.to_string() +
                                 ", intensity: " + sun.intensity.to_string() + " }");
  const auto points = loaded(PointLights::load(*lighting_, "pointLights"));
  const std::string text = points.to_string();
  // rfind with start 0 only matches at position 0, so this is a prefix test.
  EXPECT_EQ(text.rfind("ArrayUniformImpl { items: [PointLightUniformImpl { position: Uniform { data: "
                       "PrimitiveUniformImpl { uniform: RawUniform { location: ",
                       0),
            0u)
      << text;
  // The last six characters close the last item, its list and the array.
  EXPECT_EQ(text.substr(text.size() - 6), "} }] }");
  std::size_t items = 0;
  // Each search starts one past the last match, so every item's text is counted once. Six items
  // are expected.
  for (auto at = text.find("PointLightUniformImpl {"); at != std::string::npos;
       at = text.find("PointLightUniformImpl {", at + 1))
    ++items;
  EXPECT_EQ(items, 6u);
}

}  // namespace
}  // namespace veltrane

/*
 * Tests typed primitive uniforms. Lookup by name through the program reads the current value back
 * with one typed GL query and caches it. set updates the cache and makes exactly one glUniform
 * call of the matching type on the current program. The fixture builds the typed program, and load
 * throws on a failed lookup. GlCallRecorder scopes show which GL calls each step makes and with
 * which arguments. read_current_value and the cached data are compared after each step.
 */
#include <gtest/gtest.h>

#include <fmt/format.h>
#include <glm/gtc/type_ptr.hpp>

#include "shader/primitive_uniform.hpp"
#include "shader/program.hpp"
#include "shader/texture_uniform.hpp"
#include "shader/uniform.hpp"
#include "support/gl_test.hpp"
#include "test_sources.hpp"

namespace veltrane {
namespace {

using namespace test_sources;
using testing::GlCall;
using testing::GlCallRecorder;
using testing::GlTest;

class TypedUniform : public GlTest {
 protected:
  void SetUp() override {
    GlTest::SetUp();
    built_.emplace(build(TYPED_VERTEX, TYPED_FRAGMENT));
  }
  ShaderProgram& program() { return *built_; }

  template <class T>
  Uniform<PrimitiveUniformImpl<T>> load(std::string_view name) {
    auto found = program().template uniform<T>(name);
    // A failed lookup throws with the error's report, which aborts the test with the reason.
    if (!found) throw std::runtime_error(found.error().report());
    return std::move(*found);
  }

 private:
  std::optional<ShaderProgram> built_;
};

TEST_F(TypedUniform, LookupReadsTheInitialValues) {
  EXPECT_EQ(load<float>("radius").data.data, 4.0f);
  EXPECT_EQ(load<float>("bias").data.data, 0.0f);
  EXPECT_EQ(load<glm::vec3>("boundingBoxSize").data.data, glm::vec3(1000.0f));
  EXPECT_EQ(load<glm::vec4>("albedo").data.data, glm::vec4(0.25f, 0.5f, 0.75f, 1.0f));
  EXPECT_EQ(load<glm::mat4>("viewProjectMatrix").data.data, glm::mat4(0.0f)) << "zeros, not the identity";
  EXPECT_EQ(load<glm::mat4>("modelMatrix").data.data, glm::mat4(2.0f));
  EXPECT_EQ(load<std::uint32_t>("method").data.data, 7u);
  EXPECT_TRUE(load<bool>("isHorizontal").data.data);
  EXPECT_FALSE(load<bool>("enableCollision").data.data);
  // A uint8 uniform is read from the unsigned companion value.
  EXPECT_EQ(load<std::uint8_t>("albedoTexturePresent").data.data, 1u);
  // An array found by its first element reads that element only.
  EXPECT_EQ(load<glm::vec3>("samples[0]").data.data, glm::vec3(1.0f, 2.0f, 3.0f));
}

TEST_F(TypedUniform, LookupKeepsTheRawUniform) {
  const auto radius = load<float>("radius");
  EXPECT_EQ(radius.data.uniform.location, glGetUniformLocation(program().handle(), "radius"));
  EXPECT_EQ(radius.data.uniform.data_type, static_cast<GLenum>(GL_FLOAT));
  // A non-array uniform has size 1.
  EXPECT_EQ(radius.data.uniform.size, 1);
}

TEST_F(TypedUniform, ReadBacksUseTheSizedAndTypedQueries) {
  struct Case {
    std::function<void()> lookup;
    const char* call;
    double byte_size;  // glGetnUniformfv only
  };
  const Case cases[] = {
      {[&] { load<glm::mat4>("viewProjectMatrix"); }, "glGetnUniformfv", 64},
      {[&] { load<glm::vec4>("albedo"); }, "glGetnUniformfv", 16},
      {[&] { load<glm::vec3>("boundingBoxSize"); }, "glGetnUniformfv", 12},
      {[&] { load<float>("radius"); }, "glGetUniformfv", 0},
      {[&] { load<std::uint32_t>("method"); }, "glGetUniformuiv", 0},
      {[&] { load<std::uint8_t>("albedoTexturePresent"); }, "glGetUniformuiv", 0},
      {[&] { load<bool>("isHorizontal"); }, "glGetUniformuiv", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    GlCallRecorder recorder;
    c.lookup();
    ASSERT_EQ(recorder.names(), std::vector<std::string>{c.call}) << "no name query reaches OpenGL";
    const GlCall& call = recorder.calls()[0];
    EXPECT_EQ(call.args[0], program().handle());
    // The arguments are program, location, buffer size and pointer, so index 2 is the byte size
    // passed to glGetnUniformfv.
    if (c.byte_size != 0) EXPECT_EQ(call.args[2], c.byte_size);
  }
}

TEST_F(TypedUniform, MissingNamesFail) {
  // "unusedValue" is declared but never read, so the driver removed it.
  for (const char* name : {"unusedValue", "samples", "samples[1]", "nothing", "Radius"}) {
    SCOPED_TRACE(name);
    GlCallRecorder recorder;
    auto found = program().uniform<float>(name);
    ASSERT_FALSE(found);
    EXPECT_EQ(found.error().chain(), std::vector<std::string>{fmt::format("failed to load uniform '{}'", name)});
    // A failed lookup makes no GL calls.
    EXPECT_TRUE(recorder.calls().empty()) << "nothing is read from OpenGL";
  }
}

TEST_F(TypedUniform, ProgramWithoutUniformsFailsEveryLookup) {
  const ShaderProgram empty = build(PLAIN_VERTEX, PLAIN_FRAGMENT);
  EXPECT_FALSE(empty.uniform<float>("radius"));
  EXPECT_FALSE(empty.texture_uniform("albedoTexture"));
}

TEST_F(TypedUniform, StepwiseLookupGivesTheSameUniform) {
  // The stepwise path first gets the entry from the linked state, then requires it to exist.
  const auto raw = require_raw_uniform(program().linked_state()->get("boundingBoxSize"), "boundingBoxSize");
  ASSERT_TRUE(raw);
  const auto direct = load<glm::vec3>("boundingBoxSize");
  EXPECT_EQ(raw->location, direct.data.uniform.location);
  EXPECT_EQ(raw->data_type, direct.data.uniform.data_type);
  EXPECT_EQ(raw->size, direct.data.uniform.size);
  EXPECT_EQ(read_current_value<glm::vec3>(program(), *raw), direct.data.data);

  const auto missing = require_raw_uniform(program().linked_state()->get("nothing"), "nothing");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().outermost(), "failed to load uniform 'nothing'");
}

// One recorded upload: the call's name and its arguments after the location.
struct Upload {
  const char* call;
  std::vector<double> args;
};

TEST_F(TypedUniform, SetCachesAndMakesOneUploadOfItsType) {
  program().use();
  auto matrix = load<glm::mat4>("viewProjectMatrix");
  auto albedo = load<glm::vec4>("albedo");
  auto size = load<glm::vec3>("boundingBoxSize");
  auto radius = load<float>("radius");
  auto method = load<std::uint32_t>("method");
  auto present = load<std::uint8_t>("albedoTexturePresent");
  auto horizontal = load<bool>("isHorizontal");
  auto collision = load<bool>("enableCollision");

  const glm::mat4 m(glm::vec4(1, 2, 3, 4), glm::vec4(5, 6, 7, 8), glm::vec4(9, 10, 11, 12),
                    glm::vec4(13, 14, 15, 16));
  // Vector and matrix uploads pass a pointer, and the expected pointer is the cache's address.
  // This shows the value is stored first and then uploaded from the cache.
  const auto address = [](const auto& value) { return static_cast<double>(reinterpret_cast<std::uintptr_t>(&value)); };
  struct Case {
    std::function<void()> set;
    std::int32_t location;
    Upload upload;
  };
  const Case cases[] = {
      {[&] { matrix.set(m); }, matrix.data.uniform.location,
       {"glUniformMatrix4fv", {1, GL_FALSE, address(matrix.data.data)}}},
      {[&] { albedo.set(glm::vec4(1, 2, 3, 4)); }, albedo.data.uniform.location,
       {"glUniform4fv", {1, address(albedo.data.data)}}},
      {[&] { size.set(glm::vec3(7, 8, 9)); }, size.data.uniform.location, {"glUniform3fv", {1, address(size.data.data)}}},
      {[&] { radius.set(2.5f); }, radius.data.uniform.location, {"glUniform1f", {2.5}}},
      {[&] { method.set(3u); }, method.data.uniform.location, {"glUniform1ui", {3}}},
      {[&] { present.set(std::uint8_t{0}); }, present.data.uniform.location, {"glUniform1ui", {0}}},
      {[&] { horizontal.set(false); }, horizontal.data.uniform.location, {"glUniform1i", {0}}},
      {[&] { collision.set(true); }, collision.data.uniform.location, {"glUniform1i", {1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.upload.call);
    GlCallRecorder recorder;
    c.set();
    ASSERT_EQ(recorder.names(), std::vector<std::string>{c.upload.call}) << "one call, no lookup or query";
    // The expected arguments start with the location, followed by the rest of the call's
    // arguments.
    std::vector<double> expected = {static_cast<double>(c.location)};
    expected.insert(expected.end(), c.upload.args.begin(), c.upload.args.end());
    EXPECT_EQ(recorder.calls()[0].args, expected);
  }

  // The caches hold the new values, and so does the program().
  EXPECT_EQ(matrix.data.data, m);
  EXPECT_EQ(read_current_value<glm::mat4>(program(), matrix.data.uniform), m);
  EXPECT_EQ(read_current_value<glm::vec4>(program(), albedo.data.uniform), glm::vec4(1, 2, 3, 4));
  EXPECT_EQ(read_current_value<glm::vec3>(program(), size.data.uniform), glm::vec3(7, 8, 9));
  EXPECT_EQ(radius.data.data, 2.5f);
  EXPECT_EQ(read_current_value<float>(program(), radius.data.uniform), 2.5f);
  EXPECT_EQ(read_current_value<std::uint32_t>(program(), method.data.uniform), 3u);
  EXPECT_EQ(read_current_value<std::uint8_t>(program(), present.data.uniform), 0u);
  EXPECT_FALSE(read_current_value<bool>(program(), horizontal.data.uniform));
  EXPECT_TRUE(read_current_value<bool>(program(), collision.data.uniform));
}

TEST_F(TypedUniform, SetActsOnTheCurrentProgram) {
  const ShaderProgram other = build(TYPED_VERTEX, TYPED_FRAGMENT);
  auto radius = load<float>("radius");
  other.use();
  // radius was looked up in program(), but other is current, so the upload lands in other.
  radius.set(9.0f);
  // Both programs were linked from the same sources, so the location matches.
  EXPECT_EQ(read_current_value<float>(other, radius.data.uniform), 9.0f);
  // The original program keeps its initial 4.
  EXPECT_EQ(read_current_value<float>(program(), radius.data.uniform), 4.0f);
}

TEST_F(TypedUniform, DebugText) {
  const auto size = load<glm::vec3>("boundingBoxSize");
  // The raw uniform's own text is nested inside the wrapper's text, and the vector prints without
  // decimals.
  EXPECT_EQ(size.to_string(), "Uniform { data: PrimitiveUniformImpl { uniform: " + size.data.uniform.to_string() +
                                  ", data: (1000, 1000, 1000) } }");
}

}  // namespace
}  // namespace veltrane

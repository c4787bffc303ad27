#include "gl/loader.hpp"

#include <gtest/gtest.h>

// GLFW after the loader, so it does not pull in a GL header of its own.
#include <GLFW/glfw3.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "support/fatal_expect.hpp"
#include "support/gl_test.hpp"

namespace veltrane {
namespace {

struct VersionCase {
  const char* name;
  int loaded_version;
  std::optional<std::string> fault;
};

class LoadedVersion : public ::testing::TestWithParam<VersionCase> {};

TEST_P(LoadedVersion, RunsOnlyOnOpenGl46OrLater) {
  EXPECT_EQ(gl::version_fault(GetParam().loaded_version), GetParam().fault);
}

INSTANTIATE_TEST_SUITE_P(
    Versions, LoadedVersion,
    ::testing::Values(
        VersionCase{"none", 0, "failed to load the OpenGL entry points: the context reports no OpenGL version"},
        VersionCase{"gl_3_3", GLAD_MAKE_VERSION(3, 3), "the OpenGL context has version 3.3, but the program needs 4.6"},
        VersionCase{"gl_4_5", GLAD_MAKE_VERSION(4, 5), "the OpenGL context has version 4.5, but the program needs 4.6"},
        VersionCase{"gl_4_6", GLAD_MAKE_VERSION(4, 6), std::nullopt},
        VersionCase{"gl_5_0", GLAD_MAKE_VERSION(5, 0), std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// Loading again on the test's context, through GLFW with one entry point
// hidden, as a driver without it would answer.
class EntryPointLoad : public testing::GlTest {
 protected:
  void TearDown() override {
    gl::load_entry_points(glfwGetProcAddress);
    GlTest::TearDown();
  }

  static inline const char* hidden = nullptr;
  static GLADapiproc without_hidden(const char* name) {
    return std::strcmp(name, hidden) == 0 ? nullptr : glfwGetProcAddress(name);
  }
};

TEST_F(EntryPointLoad, GivesEveryEntryPointAndTheLimitsOfTheContext) {
  gl::load_entry_points(glfwGetProcAddress);
  EXPECT_TRUE(gl::missing_entry_points().empty());
  GLint units = 0;
  GLint side = 0;
  glGetIntegerv(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, &units);
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &side);
  EXPECT_EQ(gl::limits().max_combined_texture_image_units, units);
  EXPECT_EQ(gl::limits().max_texture_size, side);
}

TEST_F(EntryPointLoad, StopsWhenTheContextGivesNoVersion) {
  hidden = "glGetString";
  EXPECT_EQ(testing::fatal_message([] { gl::load_entry_points(without_hidden); }),
            "failed to load the OpenGL entry points: the context reports no OpenGL version");
}

TEST_F(EntryPointLoad, StopsWhenTheDriverLacksAnEntryPointTheProgramCalls) {
  hidden = "glBlitNamedFramebuffer";
  EXPECT_EQ(testing::fatal_message([] { gl::load_entry_points(without_hidden); }),
            "the OpenGL driver lacks the entry points glBlitNamedFramebuffer");
  EXPECT_EQ(gl::missing_entry_points(), std::vector<std::string>{"glBlitNamedFramebuffer"});
}

TEST_F(EntryPointLoad, AnEntryPointTheProgramDoesNotCallMayBeMissing) {
  hidden = "glGetnUniformdv";
  gl::load_entry_points(without_hidden);
  EXPECT_TRUE(gl::missing_entry_points().empty());
}

// The suite runs on more than one OpenGL implementation (scripts/test.sh:
// llvmpipe, then zink); a run that asks for one by VELTRANE_EXPECTED_RENDERER
// must get it, not silently another, and a 4.6 core context from it.
using RunContext = testing::GlTest;

TEST_F(RunContext, ComesFromTheRendererTheRunAsksFor) {
  const char* expected = std::getenv("VELTRANE_EXPECTED_RENDERER");
  if (expected == nullptr) GTEST_SKIP() << "the run names no renderer (VELTRANE_EXPECTED_RENDERER)";
  const std::string renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  EXPECT_TRUE(renderer.starts_with(expected)) << "renderer: " << renderer << ", asked for: " << expected;
  GLint major = 0, minor = 0, profile = 0;
  glGetIntegerv(GL_MAJOR_VERSION, &major);
  glGetIntegerv(GL_MINOR_VERSION, &minor);
  glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
  EXPECT_EQ(major * 10 + minor, 46) << reinterpret_cast<const char*>(glGetString(GL_VERSION));
  EXPECT_EQ(profile, GL_CONTEXT_CORE_PROFILE_BIT);
}

}  // namespace
}  // namespace veltrane

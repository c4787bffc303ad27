#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "gl/gl.hpp"
#include "support/context_state.hpp"

struct GLFWwindow;

namespace veltrane::testing {

// One OpenGL call as glad's debug wrapper saw it. Arguments are decoded by the
// entry point's signature: integers and enums as their values, floats as
// doubles, pointers as their addresses.
struct GlCall {
  std::string name;
  std::vector<double> args;
  // For a glDelete* call, the object names it deletes: its one name argument,
  // or the names its array held when the call was made.
  std::vector<GLuint> deleted;
};

struct GlErrorRecord {
  std::string call;
  GLenum code;
};

// Records every GL call while alive (one recorder at a time).
class GlCallRecorder {
 public:
  GlCallRecorder();
  ~GlCallRecorder();
  GlCallRecorder(const GlCallRecorder&) = delete;
  GlCallRecorder& operator=(const GlCallRecorder&) = delete;

  const std::vector<GlCall>& calls() const;
  // Names of the recorded calls, in order.
  std::vector<std::string> names() const;
  // The recorded calls with this name, in order.
  std::vector<GlCall> named(std::string_view name) const;
  // Every object name a recorded glDelete* call deleted, with the call's name,
  // in order.
  std::vector<std::pair<std::string, GLuint>> deletions() const;
  void clear();
};

// While alive, the calls of that name that `applies` picks (every one when it
// is empty) return `value` to their caller in place of the driver's answer;
// the driver still carries each call out. For calls that return a GLboolean:
// a glUnmapBuffer that reports GL_FALSE says the buffer's contents were lost,
// which OpenGL allows at any unmap and no driver can be made to do on demand.
// One at a time.
class GlBooleanResult {
 public:
  GlBooleanResult(std::string name, GLboolean value, std::function<bool(const GlCall&)> applies = {});
  ~GlBooleanResult();
  GlBooleanResult(const GlBooleanResult&) = delete;
  GlBooleanResult& operator=(const GlBooleanResult&) = delete;

  // Calls whose answer it replaced so far.
  int replaced() const { return replaced_; }

 private:
  friend struct GlHooks;
  std::string name_;
  GLboolean value_;
  std::function<bool(const GlCall&)> applies_;
  int replaced_ = 0;
};

// Errors found by the glGetError check that follows every GL call in the test
// build, since the last take.
std::vector<GlErrorRecord> take_gl_errors();

// Sets glad's wrappers around every GL call to check for errors and to feed
// the recorders above; the test programs' loader hook (support/loader_hook.cpp)
// calls it once the entry points are loaded.
void install_gl_call_hooks();

// The process's OpenGL 4.6 core context: a hidden GLFW window, created on first
// use and kept until the test program ends.
GLFWwindow* gl_window();

// Base of every test that talks to OpenGL: makes sure the context exists and
// is current, fails the test on any GL error it did not declare with
// expect_gl_error, and puts back the context state it found (ContextState).
class GlTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Declares that the test's behaviour raises this GL error (once or more).
  void expect_gl_error(GLenum code) { expected_errors_.push_back(code); }

 private:
  std::vector<GLenum> expected_errors_;
  std::optional<ContextState> found_;
};

// Reads back a texture level as floats with the given format (GL_RED, GL_RGBA, ...).
std::vector<float> read_texture_floats(GLuint texture, GLenum format, int components,
                                       GLint level = 0);

}  // namespace veltrane::testing

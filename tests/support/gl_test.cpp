#include "support/gl_test.hpp"

#include <GLFW/glfw3.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <unordered_map>

#include "application/application.hpp"
#include "gl_signatures.hpp"
#include "hidden_window/hidden_window.hpp"
#include "support/texture_units.hpp"

namespace veltrane::testing {

namespace {

std::vector<GlCall>* active_calls = nullptr;
GlBooleanResult* active_result = nullptr;
// The pre-call found that the call's answer is to be replaced; the post-call
// of the same call replaces it (calls never nest).
bool replace_answer = false;
std::vector<GlErrorRecord> found_errors;

const std::unordered_map<std::string_view, std::string_view>& signatures() {
  static const std::unordered_map<std::string_view, std::string_view> table(
      std::begin(GL_SIGNATURES), std::end(GL_SIGNATURES));
  return table;
}

GlCall decode(const char* name, int len_args, va_list args) {
  GlCall call{name, {}, {}};
  const auto it = signatures().find(name);
  if (it != signatures().end() && static_cast<int>(it->second.size()) == len_args) {
    const void* last_pointer = nullptr;
    for (char kind : it->second) {
      switch (kind) {
        case 'u': call.args.push_back(va_arg(args, unsigned int)); break;
        case 'i': call.args.push_back(va_arg(args, int)); break;
        case 'l': call.args.push_back(static_cast<double>(va_arg(args, long long))); break;
        case 'f': call.args.push_back(va_arg(args, double)); break;
        default:
          last_pointer = va_arg(args, void*);
          call.args.push_back(static_cast<double>(reinterpret_cast<std::uintptr_t>(last_pointer)));
      }
    }
    // glDeleteProgram(name) and glDeleteShader(name), or glDeleteTextures(n,
    // names) and the like: the array may be gone once the call returns.
    if (call.name.starts_with("glDelete")) {
      if (it->second == "u") {
        call.deleted.push_back(static_cast<GLuint>(call.args[0]));
      } else if (it->second == "ip" && last_pointer != nullptr) {
        const auto* names = static_cast<const GLuint*>(last_pointer);
        call.deleted.assign(names, names + std::max(static_cast<int>(call.args[0]), 0));
      }
    }
  }
  return call;
}

}  // namespace

struct GlHooks {
  static bool picks(const GlBooleanResult& result, const GlCall& call) {
    return call.name == result.name_ && (!result.applies_ || result.applies_(call));
  }
  static void replace(GlBooleanResult& result, void* answer) {
    *static_cast<GLboolean*>(answer) = result.value_;
    ++result.replaced_;
  }
};

namespace {

void pre_call(const char* name, GLADapiproc /*proc*/, int len_args, ...) {
  if (active_calls == nullptr && active_result == nullptr) return;
  va_list args;
  va_start(args, len_args);
  GlCall call = decode(name, len_args, args);
  va_end(args);
  replace_answer = active_result != nullptr && GlHooks::picks(*active_result, call);
  if (active_calls != nullptr) active_calls->push_back(std::move(call));
}

// The names of the textures a call made or deleted, for the tests to give
// back the units of textures that are gone (support/texture_units.hpp).
void note_textures(std::string_view name, va_list args) {
  const void* context = glfwGetCurrentContext();
  if (name == "glCreateTextures") static_cast<void>(va_arg(args, unsigned int));
  const auto count = static_cast<GLsizei>(va_arg(args, int));
  const auto* names = va_arg(args, const GLuint*);
  if (names == nullptr || count <= 0) return;
  if (name == "glDeleteTextures")
    textures_deleted(context, names, count);
  else
    textures_made(context, names, count);
}

void post_call(void* ret, const char* name, GLADapiproc /*proc*/, int len_args, ...) {
  if (replace_answer && ret != nullptr) {
    GlHooks::replace(*active_result, ret);
  }
  replace_answer = false;
  const std::string_view called(name);
  if (called == "glGenTextures" || called == "glCreateTextures" || called == "glDeleteTextures") {
    va_list args;
    va_start(args, len_args);
    note_textures(called, args);
    va_end(args);
  }
  if (called == "glGetError") return;
  for (GLenum code = glad_glGetError(); code != GL_NO_ERROR; code = glad_glGetError())
    found_errors.push_back({name, code});
}

std::vector<GlCall> recorded;

}  // namespace

GlCallRecorder::GlCallRecorder() {
  recorded.clear();
  active_calls = &recorded;
}
GlCallRecorder::~GlCallRecorder() { active_calls = nullptr; }
const std::vector<GlCall>& GlCallRecorder::calls() const { return recorded; }
std::vector<std::string> GlCallRecorder::names() const {
  std::vector<std::string> out;
  for (const auto& call : recorded) out.push_back(call.name);
  return out;
}
std::vector<GlCall> GlCallRecorder::named(std::string_view name) const {
  std::vector<GlCall> out;
  for (const auto& call : recorded)
    if (call.name == name) out.push_back(call);
  return out;
}
std::vector<std::pair<std::string, GLuint>> GlCallRecorder::deletions() const {
  std::vector<std::pair<std::string, GLuint>> out;
  for (const auto& call : recorded)
    for (GLuint name : call.deleted) out.emplace_back(call.name, name);
  return out;
}
void GlCallRecorder::clear() { recorded.clear(); }

GlBooleanResult::GlBooleanResult(std::string name, GLboolean value, std::function<bool(const GlCall&)> applies)
    : name_(std::move(name)), value_(value), applies_(std::move(applies)) {
  active_result = this;
}
GlBooleanResult::~GlBooleanResult() { active_result = nullptr; }

std::vector<GlErrorRecord> take_gl_errors() { return std::exchange(found_errors, {}); }

namespace {

// Holds GLFW for the test window until the test program ends: a test that
// opens and closes a window of the program's own (Application) would
// otherwise end GLFW when its window closes, and the test window with it.
// Then it ends GLFW, and with it the context. From an exit handler it would be
// too late: the driver may still carry out work then, and the process has
// begun to destroy its static objects (the shader compiler's among them; on
// zink the compile hung or crashed).
class ContextRelease final : public ::testing::EmptyTestEventListener {
 public:
  ContextRelease() : glfw_(std::make_unique<GlfwHandle>(GlfwHandle::acquire())) {}

 private:
  void OnTestProgramEnd(const ::testing::UnitTest&) override {
    glfw_.reset();
    glfwTerminate();
  }

  std::unique_ptr<GlfwHandle> glfw_;
};

}  // namespace

GLFWwindow* gl_window() {
  static GLFWwindow* window = [] {
    GLFWwindow* w = open_hidden_gl_window("tests");
    if (w == nullptr) std::abort();
    // GLFW lives on with the test window: a window of the program's own that
    // a test opens later takes the program's hints, not the hidden one's.
    glfwDefaultWindowHints();
    ::testing::UnitTest::GetInstance()->listeners().Append(new ContextRelease);
    return w;
  }();
  return window;
}

namespace {

// The support's own calls, which a recorder the fixture holds does not see.
template <class Body>
void unrecorded(Body&& body) {
  std::vector<GlCall>* const recording = std::exchange(active_calls, nullptr);
  body();
  active_calls = recording;
}

}  // namespace

// A test that opened a window of the program's own may have left its
// context current, or none.
void GlTest::SetUp() {
  GLFWwindow* window = gl_window();
  if (glfwGetCurrentContext() != window) glfwMakeContextCurrent(window);
  take_gl_errors();
  unrecorded([&] { found_ = ContextState::read(); });
}

// A test that ends with a window of the program's own current, or none, gets
// the test context's state put back all the same, and keeps its current
// context: the other window's state is that window's.
void GlTest::TearDown() {
  if (found_) {
    GLFWwindow* const current = glfwGetCurrentContext();
    if (current != gl_window()) glfwMakeContextCurrent(gl_window());
    unrecorded([&] { found_->apply(); });
    if (current != gl_window()) glfwMakeContextCurrent(current);
  }
  for (const auto& error : take_gl_errors()) {
    const bool expected =
        std::find(expected_errors_.begin(), expected_errors_.end(), error.code) != expected_errors_.end();
    EXPECT_TRUE(expected) << "GL error 0x" << std::hex << error.code << " after " << error.call;
  }
}

std::vector<float> read_texture_floats(GLuint texture, GLenum format, int components, GLint level) {
  GLint width = 0, height = 0, depth = 0;
  glGetTextureLevelParameteriv(texture, level, GL_TEXTURE_WIDTH, &width);
  glGetTextureLevelParameteriv(texture, level, GL_TEXTURE_HEIGHT, &height);
  glGetTextureLevelParameteriv(texture, level, GL_TEXTURE_DEPTH, &depth);
  std::vector<float> out(static_cast<std::size_t>(width) * std::max(height, 1) * std::max(depth, 1) *
                         components);
  glGetTextureImage(texture, level, format, GL_FLOAT, static_cast<GLsizei>(out.size() * sizeof(float)),
                    out.data());
  return out;
}

void install_gl_call_hooks() {
  gladSetGLPreCallback(pre_call);
  gladSetGLPostCallback(post_call);
}

}  // namespace veltrane::testing

#pragma once

#include <cstdint>
#include <string_view>
#include <utility>

#include "core/error.hpp"
#include "shader/shader_kind.hpp"

namespace veltrane {

// One compiled shader object, deleted when released. Lives only while a
// program is being built.
class Shader {
 public:
  explicit Shader(std::uint32_t handle) : handle_(handle) {}
  Shader(Shader&& other) noexcept : handle_(std::exchange(other.handle_, 0)) {}
  Shader& operator=(Shader&& other) noexcept {
    std::swap(handle_, other.handle_);
    return *this;
  }
  Shader(const Shader&) = delete;
  Shader& operator=(const Shader&) = delete;
  ~Shader();

  std::uint32_t handle() const { return handle_; }

 private:
  std::uint32_t handle_;
};

// Compiles one stage. A failed compile deletes the shader object and gives
// an error whose message is the driver's log.
Result<Shader> compile_shader(ShaderKind kind, std::string_view source);

}  // namespace veltrane

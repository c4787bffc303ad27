#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/error.hpp"
#include "shader/linked_state.hpp"
#include "shader/raw_uniform.hpp"
#include "shader/shader_kind.hpp"

namespace veltrane {

template <class Impl>
struct Uniform;
template <class T>
struct PrimitiveUniformImpl;
struct TextureUniformImpl;

// A linked OpenGL program with the map of its active uniforms. Built only by
// the constructors below, which either return it linked or delete it; the
// program object is deleted when the ShaderProgram is released.
class ShaderProgram {
 public:
  // Up to three stages; the first empty slot ends the list.
  using Stages = std::array<std::optional<ShaderStage>, 3>;

  static Result<ShaderProgram> from_vertex_fragment(std::string_view vertex_source,
                                                    std::string_view fragment_source);
  static Result<ShaderProgram> from_compute(std::string_view compute_source);
  static Result<ShaderProgram> from_sources(const Stages& stages);

  ShaderProgram(ShaderProgram&& other) noexcept
      : handle_(std::exchange(other.handle_, 0)), linked_state_(std::move(other.linked_state_)) {}
  ShaderProgram& operator=(ShaderProgram&& other) noexcept {
    std::swap(handle_, other.handle_);
    std::swap(linked_state_, other.linked_state_);
    return *this;
  }
  ShaderProgram(const ShaderProgram&) = delete;
  ShaderProgram& operator=(const ShaderProgram&) = delete;
  ~ShaderProgram();

  // Links the attached stages and rebuilds the uniform map; the old map is
  // dropped first, so a failed link leaves the program without one.
  Result<> link();

  std::uint32_t handle() const { return handle_; }
  const std::optional<LinkedState>& linked_state() const { return linked_state_; }

  std::string to_string() const;

  // glUseProgram: uniform sets act on the current program.
  void use() const;

  // The active uniform of exactly that name; nothing before a successful link.
  std::optional<RawUniform> raw_uniform(std::string_view name) const;

  // Typed lookups (primitive_uniform.hpp, texture_uniform.hpp): find the name
  // and read the program's current value into the uniform's cache. Error
  // "failed to load uniform '{name}'" when the name is not active.
  template <class T>
  Result<Uniform<PrimitiveUniformImpl<T>>> uniform(std::string_view name) const;
  Result<Uniform<TextureUniformImpl>> texture_uniform(std::string_view name) const;

 private:
  explicit ShaderProgram(std::uint32_t handle) : handle_(handle) {}

  std::uint32_t handle_;
  std::optional<LinkedState> linked_state_;
};

}  // namespace veltrane

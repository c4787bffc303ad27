#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "core/error.hpp"
#include "core/value_text.hpp"
#include "shader/program.hpp"
#include "shader/raw_uniform.hpp"
#include "shader/uniform.hpp"

namespace veltrane {

// How one value type is read back from a program and uploaded to the current
// one. Specialised for exactly the types the shaders use; the 8-bit form
// serves the bool "<name>Present" companions of samplers.
template <class T>
struct UniformValueTraits;

#define VELTRANE_UNIFORM_VALUE(Type)                                        \
  template <>                                                               \
  struct UniformValueTraits<Type> {                                         \
    static Type read(std::uint32_t program, std::int32_t location);         \
    static void upload(std::int32_t location, const Type& value);           \
  }
VELTRANE_UNIFORM_VALUE(glm::mat4);
VELTRANE_UNIFORM_VALUE(glm::vec4);
VELTRANE_UNIFORM_VALUE(glm::vec3);
VELTRANE_UNIFORM_VALUE(float);
VELTRANE_UNIFORM_VALUE(std::uint32_t);
VELTRANE_UNIFORM_VALUE(std::uint8_t);
VELTRANE_UNIFORM_VALUE(bool);
#undef VELTRANE_UNIFORM_VALUE

// The program's current value of the uniform (its GLSL initialiser, or zero),
// read into a zeroed buffer; an array found as "name[0]" gives its first item.
template <class T>
T read_current_value(const ShaderProgram& program, const RawUniform& raw) {
  return UniformValueTraits<T>::read(program.handle(), raw.location);
}

// One uniform of a plain value type with the cached value. A set is a store
// and one glUniform* call: no lookup, no query, no allocation.
template <class T>
struct PrimitiveUniformImpl {
  using Value = T;

  RawUniform uniform;
  T data{};

  // Store and upload are separate so that groups can fill every cache
  // before they upload.
  void store(const T& value) { data = value; }
  void upload() const { UniformValueTraits<T>::upload(uniform.location, data); }
  void set(const T& value) {
    store(value);
    upload();
  }

  std::string to_string() const {
    return "PrimitiveUniformImpl { uniform: " + uniform.to_string() + ", data: " + value_text(data) + " }";
  }
};

template <class T>
Result<Uniform<PrimitiveUniformImpl<T>>> ShaderProgram::uniform(std::string_view name) const {
  const RawUniform raw = VEL_TRY(require_raw_uniform(raw_uniform(name), name));
  return Uniform<PrimitiveUniformImpl<T>>{PrimitiveUniformImpl<T>{raw, read_current_value<T>(*this, raw)}};
}

using Mat4Uniform = Uniform<PrimitiveUniformImpl<glm::mat4>>;
using Vec4Uniform = Uniform<PrimitiveUniformImpl<glm::vec4>>;
using Vec3Uniform = Uniform<PrimitiveUniformImpl<glm::vec3>>;
using FloatUniform = Uniform<PrimitiveUniformImpl<float>>;
using UintUniform = Uniform<PrimitiveUniformImpl<std::uint32_t>>;
using BoolUniform = Uniform<PrimitiveUniformImpl<bool>>;
// The bool "<name>Present" companion of an optional sampler.
using PresentUniform = Uniform<PrimitiveUniformImpl<std::uint8_t>>;

}  // namespace veltrane

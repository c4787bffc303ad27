#pragma once

#include <string>
#include <string_view>

#include <fmt/format.h>

#include "core/error.hpp"
#include "shader/primitive_uniform.hpp"
#include "shader/program.hpp"
#include "shader/texture_uniform.hpp"

namespace veltrane {

// Compiles and links a shader wrapper's program; a failure reads
// "failed to create {name} shader program".
Result<ShaderProgram> build_named_program(std::string_view vertex_source,
                                          std::string_view fragment_source,
                                          std::string_view program_name);

// The uniform lookups of one shader wrapper: each failure gets the context
// "could not load uniform '{uniform}' from {program} shader".
class ProgramLookup {
 public:
  ProgramLookup(const ShaderProgram& program, std::string_view program_name)
      : program_(program), program_name_(program_name) {}

  template <class T>
  Result<Uniform<PrimitiveUniformImpl<T>>> uniform(std::string_view name) const {
    return with_context(program_.uniform<T>(name), context(name));
  }
  Result<TextureUniform> texture(std::string_view name) const {
    return with_context(program_.texture_uniform(name), context(name));
  }
  // An array of uniform groups (ArrayUniform<Group, N>).
  template <class ArrayUniformType>
  Result<ArrayUniformType> array(std::string_view name) const {
    using Impl = decltype(ArrayUniformType::data);
    auto items = with_context(Impl::load(program_, name), context(name));
    if (!items) return std::unexpected(std::move(items.error()));
    return ArrayUniformType{std::move(*items)};
  }

 private:
  std::string context(std::string_view name) const {
    return fmt::format("could not load uniform '{}' from {} shader", name, program_name_);
  }

  const ShaderProgram& program_;
  std::string_view program_name_;
};

}  // namespace veltrane

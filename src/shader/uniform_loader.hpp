#pragma once

#include <string>
#include <string_view>

#include "core/error.hpp"
#include "shader/primitive_uniform.hpp"
#include "shader/program.hpp"
#include "shader/raw_uniform.hpp"
#include "shader/texture_uniform.hpp"
#include "shader/uniform.hpp"

namespace veltrane {

// The context a shader wrapper puts above a failed build of its program.
std::string program_creation_context(std::string_view program_name);  // "failed to create {} shader program"
// The context a shader wrapper puts above a failed lookup of one of its uniforms.
std::string uniform_load_context(std::string_view uniform_name, std::string_view program_name);

// A shader wrapper's lookups of its uniforms, each failure carrying
// "could not load uniform '{name}' from {program} shader". The loader only
// borrows the program; the wrapper keeps it.
class UniformLoader {
 public:
  UniformLoader(const ShaderProgram& program, std::string_view program_name)
      : program_(program), program_name_(program_name) {}

  template <class T>
  Result<Uniform<PrimitiveUniformImpl<T>>> uniform(std::string_view name) const {
    return with_context(program_.uniform<T>(name), uniform_load_context(name, program_name_));
  }

  Result<TextureUniform> texture(std::string_view name) const {
    return with_context(program_.texture_uniform(name), uniform_load_context(name, program_name_));
  }

  // A uniform group (loaded by its plain name) or an ArrayUniformImpl.
  template <class Impl>
  Result<Uniform<Impl>> load(std::string_view name) const {
    auto impl = Impl::load(program_, name);
    if (!impl) return std::unexpected(std::move(impl.error()).context(uniform_load_context(name, program_name_)));
    return Uniform<Impl>{std::move(*impl)};
  }

  // The stepwise form: the raw uniform alone, for read_current_value.
  Result<RawUniform> raw(std::string_view name) const {
    return with_context(require_raw_uniform(program_.raw_uniform(name), name),
                        uniform_load_context(name, program_name_));
  }

 private:
  const ShaderProgram& program_;
  std::string_view program_name_;
};

}  // namespace veltrane

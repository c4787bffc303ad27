#pragma once

#include <utility>

#include "core/release.hpp"
#include "shader/program.hpp"

namespace veltrane {

// What a shader wrapper holds: its linked program and the uniforms it looked
// up in it. `Uniforms` is a plain aggregate that the wrapper's create() builds
// with designated initialisers, which guards it twice: a reordered member
// stops the build instead of handing one uniform's location to another, and a
// member left out stops it (the program's warnings make a missing initialiser
// an error) instead of default-making a uniform that was never looked up. Its
// members have no default member initialisers, which would let one be left
// out without a word.
//
// Releasing it deletes the program, then releases the uniforms (as C++
// destroys an aggregate, last member first) and with them the textures the
// samplers still hold. A move assignment swaps, so the values it replaces
// leave with the other side and are released in that same order.
template <class Uniforms>
struct LoadedProgram {
  ShaderProgram program;
  Uniforms uniforms;

  LoadedProgram(ShaderProgram program, Uniforms uniforms)
      : program(std::move(program)), uniforms(std::move(uniforms)) {}
  LoadedProgram(LoadedProgram&&) noexcept = default;
  LoadedProgram& operator=(LoadedProgram&& other) noexcept {
    std::swap(program, other.program);
    std::swap(uniforms, other.uniforms);
    return *this;
  }
  LoadedProgram(const LoadedProgram&) = delete;
  LoadedProgram& operator=(const LoadedProgram&) = delete;
  ~LoadedProgram() { release_in_order(program, uniforms); }
};

}  // namespace veltrane

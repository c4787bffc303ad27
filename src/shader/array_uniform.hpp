#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "core/error.hpp"
#include "fmt/format.h"
#include "shader/program.hpp"
#include "shader/uniform.hpp"

namespace veltrane {

// A GLSL array of structures of fixed length N, as N uniform groups loaded
// under "name[i]". It always loads, holds and uploads all N items.
template <class Group, std::size_t N>
struct ArrayUniformImpl {
  using Record = typename Group::Record;

  std::array<Group, N> items;

  static Result<ArrayUniformImpl> load(const ShaderProgram& program, std::string_view name) {
    ArrayUniformImpl array{};
    for (std::size_t i = 0; i < N; ++i) {
      array.items[i] = VEL_TRY_CTX(Group::load(program, fmt::format("{}[{}]", name, i)),
                                   fmt::format("failed to load item {} of uniform named {}", i, name));
    }
    return array;
  }

  // Every cache first, then the uploads item by item in member order.
  void set(std::span<const Record, N> records) {
    for (std::size_t i = 0; i < N; ++i) items[i].store(records[i]);
    for (const Group& item : items) item.upload();
  }

  std::string to_string() const {
    std::string out = "ArrayUniformImpl { items: [";
    for (std::size_t i = 0; i < N; ++i) out += (i == 0 ? "" : ", ") + items[i].to_string();
    return out + "] }";
  }
};

template <class Group, std::size_t N>
using ArrayUniform = Uniform<ArrayUniformImpl<Group, N>>;

}  // namespace veltrane

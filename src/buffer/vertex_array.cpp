/*
 * Owns one vertex array name from construction until destruction; moves pass the name along, and a
 * zero name marks an object that owns nothing.
 */
#include "buffer/vertex_array.hpp"

#include <fmt/format.h>

#include <utility>

namespace veltrane {

VertexArrayObject::VertexArrayObject() { glGenVertexArrays(1, &handle_); }

VertexArrayObject::VertexArrayObject(VertexArrayObject&& other) noexcept
    : handle_(std::exchange(other.handle_, 0)) {}

// Swapping hands this object's old name to `other`, whose destructor then deletes it.
VertexArrayObject& VertexArrayObject::operator=(VertexArrayObject&& other) noexcept {
  std::swap(handle_, other.handle_);
  return *this;
}

VertexArrayObject::~VertexArrayObject() {
  if (handle_ != 0) glDeleteVertexArrays(1, &handle_);
}

void VertexArrayObject::bind() const { glBindVertexArray(handle_); }
void VertexArrayObject::unbind() const { glBindVertexArray(0); }

std::string VertexArrayObject::to_string() const {
  return fmt::format("VertexArrayObject {{ handle: {} }}", handle_);
}

}  // namespace veltrane

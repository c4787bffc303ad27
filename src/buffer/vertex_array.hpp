#pragma once

#include <string>

#include "gl/gl.hpp"

namespace veltrane {

// An OpenGL vertex array object. Move-only.
class VertexArrayObject {
 public:
  // glGenVertexArrays; binds nothing.
  VertexArrayObject();
  VertexArrayObject(VertexArrayObject&& other) noexcept;
  VertexArrayObject& operator=(VertexArrayObject&& other) noexcept;
  VertexArrayObject(const VertexArrayObject&) = delete;
  VertexArrayObject& operator=(const VertexArrayObject&) = delete;
  ~VertexArrayObject();

  GLuint handle() const { return handle_; }
  void bind() const;
  // Binds no vertex array.
  void unbind() const;

  std::string to_string() const;

 private:
  GLuint handle_ = 0;
};

}  // namespace veltrane

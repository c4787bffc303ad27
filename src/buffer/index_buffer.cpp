/*
 * Forwards IndexBuffer calls to whichever typed BufferObject the variant holds, and retypes it
 * when an upload of the other index width arrives.
 */
#include "buffer/index_buffer.hpp"

#include <utility>

namespace veltrane {

GLuint IndexBuffer::handle() const {
  return std::visit([](const auto& buffer) { return buffer.handle(); }, buffer_);
}

std::optional<std::size_t> IndexBuffer::len() const {
  return std::visit([](const auto& buffer) { return buffer.len(); }, buffer_);
}

std::string IndexBuffer::to_string() const {
  return std::visit([](const auto& buffer) { return buffer.to_string(); }, buffer_);
}

template <class Index>
BufferObject<Index>& IndexBuffer::as() {
  if (auto* buffer = std::get_if<BufferObject<Index>>(&buffer_)) return *buffer;
  // The handle moves into a buffer of the new type, so the same OpenGL buffer is kept but its len
  // is absent until the upload that follows.
  buffer_ = std::visit([](auto& buffer) { return std::move(buffer).template retyped<Index>(); }, buffer_);
  return std::get<BufferObject<Index>>(buffer_);
}

void IndexBuffer::upload(std::span<const std::uint16_t> indices) { as<std::uint16_t>().upload(indices); }

void IndexBuffer::upload(std::span<const std::uint32_t> indices) { as<std::uint32_t>().store(indices); }

}  // namespace veltrane

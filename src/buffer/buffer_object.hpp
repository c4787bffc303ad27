#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include <fmt/format.h>

#include "core/error.hpp"
#include "gl/gl.hpp"

namespace veltrane {

enum class BufferObjectError { NotConfigured, MapFailed, UnmapFailed, InvalidRange };

// "NotConfigured", ...
std::string_view to_string(BufferObjectError error);
// "buffer has not been configured yet", ...
std::string_view message(BufferObjectError error);
// The error value callers wrap with their context.
Error to_error(BufferObjectError error);

namespace detail {
// The untyped GL side of BufferObject, with its Trace lines.
GLuint create_buffer();
void bind_buffer(GLenum target, GLuint handle);
void unbind_buffer(GLenum target);
void log_upload(std::size_t count);
void buffer_data(GLenum target, std::size_t bytes, const void* data, GLenum usage_hint);
void* map_buffer(GLenum target, std::size_t bytes, GLbitfield access);
bool unmap_buffer(GLenum target);
void delete_buffer(GLuint handle);

template <class T>
constexpr std::string_view type_name() {
  constexpr std::string_view text = __PRETTY_FUNCTION__;
  constexpr std::string_view key = "T = ";
  constexpr auto start = text.find(key) + key.size();
  return text.substr(start, text.find_first_of(";]", start) - start);
}
}  // namespace detail

// An OpenGL buffer of elements of type T (plain data in GPU layout), so that
// sizes in bytes are always element count x sizeof(T). Move-only.
template <class T>
class BufferObject {
  static_assert(std::is_trivially_copyable_v<T>, "buffer elements are plain data");

 public:
  // glGenBuffers; binds nothing; not configured until the first upload or allocate.
  BufferObject(GLenum target, GLenum usage_hint)
      : handle_(detail::create_buffer()), target_(target), usage_hint_(usage_hint) {}

  BufferObject(BufferObject&& other) noexcept
      : handle_(std::exchange(other.handle_, 0)),
        target_(other.target_),
        usage_hint_(other.usage_hint_),
        len_(other.len_) {}
  BufferObject& operator=(BufferObject&& other) noexcept {
    std::swap(handle_, other.handle_);
    std::swap(target_, other.target_);
    std::swap(usage_hint_, other.usage_hint_);
    std::swap(len_, other.len_);
    return *this;
  }
  BufferObject(const BufferObject&) = delete;
  BufferObject& operator=(const BufferObject&) = delete;
  ~BufferObject() {
    if (handle_ != 0) detail::delete_buffer(handle_);
  }

  GLuint handle() const { return handle_; }
  GLenum target() const { return target_; }
  GLenum usage_hint() const { return usage_hint_; }
  // Element count of the last upload or allocate; absent before the first.
  std::optional<std::size_t> len() const { return len_; }

  void bind() const { detail::bind_buffer(target_, handle_); }
  void unbind() const { detail::unbind_buffer(target_); }

  // Replaces the storage with a copy of `data`; binds the buffer.
  void upload(std::span<const T> data) {
    detail::log_upload(data.size());
    store(data);
  }

  // Does what upload does, without its Trace line of the length.
  void store(std::span<const T> data) {
    len_ = data.size();
    bind();
    detail::buffer_data(target_, data.size_bytes(), data.data(), usage_hint_);
  }

  // Replaces the storage with room for `count` elements of undefined content.
  void allocate(std::size_t count) {
    len_ = count;
    bind();
    detail::buffer_data(target_, count * sizeof(T), nullptr, usage_hint_);
  }

  // Maps the whole buffer with the access bits and runs operation(std::span<T>)
  // on its elements between mapping and unmapping. The buffer stays bound.
  template <class Operation>
  Result<void> map(GLbitfield access, Operation&& operation) {
    if (!len_) return std::unexpected(to_error(BufferObjectError::NotConfigured));
    bind();
    void* mapped = detail::map_buffer(target_, *len_ * sizeof(T), access);
    if (mapped == nullptr) return std::unexpected(to_error(BufferObjectError::MapFailed));
    std::forward<Operation>(operation)(std::span<T>(static_cast<T*>(mapped), *len_));
    if (!detail::unmap_buffer(target_)) return std::unexpected(to_error(BufferObjectError::UnmapFailed));
    return {};
  }

  // The same OpenGL buffer as a buffer of U, not configured until its next
  // upload or allocate; this one is left without a buffer.
  template <class U>
  BufferObject<U> retyped() && {
    return BufferObject<U>(std::exchange(handle_, 0), target_, usage_hint_);
  }

  std::string to_string() const {
    return fmt::format("BufferObject {{ handle: {}, target: {}, usage_hint: {}, len: {}, phantom: {} }}",
                       handle_, target_, usage_hint_, len_ ? fmt::format("Some({})", *len_) : "None",
                       detail::type_name<T>());
  }

 private:
  template <class>
  friend class BufferObject;
  BufferObject(GLuint handle, GLenum target, GLenum usage_hint)
      : handle_(handle), target_(target), usage_hint_(usage_hint) {}

  GLuint handle_;
  GLenum target_;
  GLenum usage_hint_;
  std::optional<std::size_t> len_;
};

}  // namespace veltrane

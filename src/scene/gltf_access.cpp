/*
 * Resolves a glTF accessor to the bytes it reads. accessor_bytes follows accessor, buffer view and
 * buffer, checks each index, checks that the view fits its buffer and that every element fits the
 * view, and returns an AccessorBytes over the view. reject logs at Error level on the given logger
 * and then stops with the same message.
 */
#include "scene/gltf_access.hpp"

#include <tiny_gltf.h>

#include <fmt/format.h>

#include "core/fatal.hpp"

namespace veltrane::gltf {

void reject(spdlog::logger& logger, const std::string& message) {
  logger.error(message);
  fatal(message);
}

// The size is components times component bytes: VEC3 of FLOAT is 3 × 4 = 12. An unknown type or
// component type gives 0, which the caller rejects.
std::size_t element_size(const tinygltf::Accessor& accessor) {
  const int components = tinygltf::GetNumComponentsInType(static_cast<std::uint32_t>(accessor.type));
  const int bytes = tinygltf::GetComponentSizeInBytes(static_cast<std::uint32_t>(accessor.componentType));
  if (components <= 0 || bytes <= 0) return 0;
  return static_cast<std::size_t>(components) * static_cast<std::size_t>(bytes);
}

AccessorBytes accessor_bytes(const tinygltf::Model& model, int index, const char* no_view_message,
                             spdlog::logger& logger) {
  if (!in_range(model.accessors, index)) reject(logger, fmt::format("Accessor {} does not exist", index));
  const auto& accessor = model.accessors[static_cast<std::size_t>(index)];
  // An accessor without a view stops with the caller's message and is not logged through logger.
  if (accessor.bufferView < 0) fatal(no_view_message);
  if (!in_range(model.bufferViews, accessor.bufferView))
    reject(logger, fmt::format("Buffer view {} of accessor {} does not exist", accessor.bufferView, index));
  const auto& view = model.bufferViews[static_cast<std::size_t>(accessor.bufferView)];
  if (!in_range(model.buffers, view.buffer))
    reject(logger, fmt::format("Buffer {} of buffer view {} does not exist", view.buffer, accessor.bufferView));
  const auto& data = model.buffers[static_cast<std::size_t>(view.buffer)].data;
  // Comparing byteLength against the space left after byteOffset avoids adding offset and length,
  // which could overflow.
  if (view.byteOffset > data.size() || view.byteLength > data.size() - view.byteOffset)
    reject(logger, fmt::format("Buffer view {} ({} bytes from {}) does not fit its buffer of {} bytes",
                               accessor.bufferView, view.byteLength, view.byteOffset, data.size()));

  const std::size_t size = element_size(accessor);
  if (size == 0)
    reject(logger, fmt::format("Accessor {} has the unknown type {} or component type {}", index,
                               accessor.type, accessor.componentType));
  AccessorBytes bytes{&accessor, std::span(data).subspan(view.byteOffset, view.byteLength),
                      accessor.byteOffset, view.byteStride, size, accessor.count};
  // The last element must end inside the view; the products cannot overflow
  // once count and step are bounded by the view's length.
  const std::size_t length = view.byteLength;
  // Example: a 48-byte view with 12-byte elements, step 16 and offset 0. Three elements put the
  // last one at 32 to 44, which fits (32 ≤ 36); a fourth needs 48 ≤ 36 and is rejected. Zero
  // elements pass for any offset up to the view's length.
  const bool fits = bytes.byte_offset <= length &&
                    (bytes.count == 0 ||
                     (bytes.step() <= length && bytes.count - 1 <= length / bytes.step() &&
                      size <= length - bytes.byte_offset &&
                      (bytes.count - 1) * bytes.step() <= length - bytes.byte_offset - size));
  if (!fits)
    reject(logger, fmt::format("Accessor {} ({} elements of {} bytes from {}) does not fit its buffer view "
                               "{} of {} bytes",
                               index, bytes.count, size, bytes.byte_offset, accessor.bufferView, length));
  return bytes;
}

}  // namespace veltrane::gltf

/*
 * Follows an accessor to its buffer view and the view's buffer in one shared walk, follow_view,
 * which reports where the chain ends. view_of_accessor turns that into an optional span without
 * logging. accessor_bytes turns each bad ending into a logged rejection or a fatal stop, then
 * checks that every element lies inside the view before returning its layout. element_size gives
 * the element width that check relies on.
 */
#include "gltf/gltf_access.hpp"

#include <tiny_gltf.h>

#include <fmt/format.h>

#include "core/fatal.hpp"

namespace veltrane::gltf {

std::size_t element_size(const tinygltf::Accessor& accessor) {
  const int components = tinygltf::GetNumComponentsInType(static_cast<std::uint32_t>(accessor.type));
  const int bytes = tinygltf::GetComponentSizeInBytes(static_cast<std::uint32_t>(accessor.componentType));
  // The library gives a negative count or size for a type it does not know; returning 0 avoids a
  // wrapped product. A VEC3 of floats gives 3 × 4 = 12.
  if (components <= 0 || bytes <= 0) return 0;
  return static_cast<std::size_t>(components) * static_cast<std::size_t>(bytes);
}

namespace {

// How the chain from an accessor to its buffer's bytes ends: at the first
// missing or misplaced link, or at the view's bytes.
enum class ViewLink { NoAccessor, NoView, MissingView, MissingBuffer, ViewOutsideBuffer, Found };

// Pointers are filled in order along the chain and stay null past the link where it ended:
// MissingBuffer has accessor and view but no data.
struct ViewChain {
  ViewLink end;
  const tinygltf::Accessor* accessor = nullptr;
  const tinygltf::BufferView* view = nullptr;
  const std::vector<unsigned char>* data = nullptr;
};

ViewChain follow_view(const tinygltf::Model& model, int index) {
  // Each step first sets end to the failure the next test would mean, so the returned end names
  // the first link that failed.
  ViewChain chain{ViewLink::NoAccessor};
  if (!in_range(model.accessors, index)) return chain;
  chain.accessor = &model.accessors[static_cast<std::size_t>(index)];
  chain.end = ViewLink::NoView;
  if (chain.accessor->bufferView < 0) return chain;
  chain.end = ViewLink::MissingView;
  if (!in_range(model.bufferViews, chain.accessor->bufferView)) return chain;
  chain.view = &model.bufferViews[static_cast<std::size_t>(chain.accessor->bufferView)];
  chain.end = ViewLink::MissingBuffer;
  if (!in_range(model.buffers, chain.view->buffer)) return chain;
  chain.data = &model.buffers[static_cast<std::size_t>(chain.view->buffer)].data;
  const std::size_t size = chain.data->size();
  // Compared by subtraction so offset plus length cannot overflow: offset 10 and length 20 in a
  // 25-byte buffer fail because 20 > 25 - 10.
  chain.end = chain.view->byteOffset > size || chain.view->byteLength > size - chain.view->byteOffset
                  ? ViewLink::ViewOutsideBuffer
                  : ViewLink::Found;
  return chain;
}

}  // namespace

std::optional<std::span<const unsigned char>> view_of_accessor(const tinygltf::Model& model, int index) {
  const ViewChain chain = follow_view(model, index);
  if (chain.end != ViewLink::Found) return std::nullopt;
  // In bounds, because follow_view checked offset and length against this buffer.
  return std::span(*chain.data).subspan(chain.view->byteOffset, chain.view->byteLength);
}

AccessorBytes accessor_bytes(const tinygltf::Model& model, int index, const char* no_view_message,
                             spdlog::logger& logger) {
  const ViewChain chain = follow_view(model, index);
  // reject and fatal end the load, so the cases need no break.
  switch (chain.end) {
    case ViewLink::NoAccessor: reject(logger, fmt::format("Accessor {} does not exist", index));
    case ViewLink::NoView: fatal(no_view_message);
    case ViewLink::MissingView:
      reject(logger,
             fmt::format("Buffer view {} of accessor {} does not exist", chain.accessor->bufferView, index));
    case ViewLink::MissingBuffer:
      reject(logger, fmt::format("Buffer {} of buffer view {} does not exist", chain.view->buffer,
                                 chain.accessor->bufferView));
    case ViewLink::ViewOutsideBuffer:
      reject(logger, fmt::format("Buffer view {} ({} bytes from {}) does not fit its buffer of {} bytes",
                                 chain.accessor->bufferView, chain.view->byteLength, chain.view->byteOffset,
                                 chain.data->size()));
    case ViewLink::Found: break;
  }
  const auto& accessor = *chain.accessor;
  const auto& view = *chain.view;
  const auto& data = *chain.data;

  const std::size_t size = element_size(accessor);
  if (size == 0)
    reject(logger, fmt::format("Accessor {} has the unknown type {} or component type {}", index,
                               accessor.type, accessor.componentType));
  AccessorBytes bytes{&accessor, std::span(data).subspan(view.byteOffset, view.byteLength),
                      accessor.byteOffset, view.byteStride, size, accessor.count};
  // The last element must end inside the view; the products cannot overflow
  // once count and step are bounded by the view's length.
  const std::size_t length = view.byteLength;
  // For a 100-byte view, offset 4, 12-byte elements and stride 16, seven elements need 6 × 16 = 96
  // > 100 - 4 - 12 = 84 and are rejected; six need 80 and fit, the last ending at byte 96. A count
  // of 0 fits whenever the offset lies inside the view.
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

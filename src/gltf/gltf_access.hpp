#pragma once

// Checked access to the parts of a glTF document that refer to one another by
// index or byte range. The reader checks little of this, and a file is outside
// input: every index and range is tested here before it is used, and a bad one
// is logged at Error and stops the load with a message that names it.

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include <spdlog/logger.h>

namespace tinygltf {
class Model;
struct Accessor;
}  // namespace tinygltf

namespace veltrane::gltf {

template <class T>
bool in_range(const std::vector<T>& list, long long index) {
  return index >= 0 && static_cast<unsigned long long>(index) < list.size();
}

// The whole buffer view behind an accessor, when the accessor, its view and
// the view's buffer exist and the view lies inside its buffer; empty
// otherwise. Logs nothing: for estimates made before the checked reads.
std::optional<std::span<const unsigned char>> view_of_accessor(const tinygltf::Model& model, int index);

// An accessor's elements inside its whole buffer view, checked to fit.
struct AccessorBytes {
  const tinygltf::Accessor* accessor;
  std::span<const unsigned char> view;  // the whole buffer view
  std::size_t byte_offset;              // of the first element inside the view
  std::size_t byte_stride;              // the view's stride, 0 when it has none
  std::size_t element_size;             // bytes of one element
  std::size_t count;

  std::size_t step() const { return byte_stride != 0 ? byte_stride : element_size; }
  // The bytes of element i (i < count).
  const unsigned char* element(std::size_t i) const { return view.data() + byte_offset + i * step(); }
};

// The accessor at `index`, its view and its buffer, with every index and range
// checked. An accessor without a view stops with `no_view_message` and no log
// line; the other faults are logged first.
AccessorBytes accessor_bytes(const tinygltf::Model& model, int index, const char* no_view_message,
                             spdlog::logger& logger);

// Bytes of one element of an accessor: components x component size, 0 for an
// unknown type or component type.
std::size_t element_size(const tinygltf::Accessor& accessor);

}  // namespace veltrane::gltf

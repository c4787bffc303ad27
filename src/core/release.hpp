#pragma once

// Releasing an owner's members in a fixed order. C++ destroys members in
// reverse declaration order; an owner whose objects must go in a given order
// names them all, in that order, in its destructor:
//
//   ~VolumeBoundingBoxPass() { release_in_order(positions, depth, shader, volume); }
//
// Each argument is released in turn and left empty: an optional is reset, a
// container releases its elements front to back and is then cleared (an array
// keeps its emptied elements), anything else is moved into a temporary that
// is destroyed at once. No container is moved into another: a std::deque's
// move constructor allocates, and a destructor that allocates can end the
// program when memory runs out. A moved-from wrapper owns nothing, so an
// owner that was moved from releases nothing, and destroying the emptied
// members afterwards does nothing. (A type that copies where it would move,
// with a declared destructor and no moves, keeps what it holds until C++
// destroys it: give it its moves.) Members left out of the list are destroyed
// by C++ after the destructor's body, in reverse declaration order.

#include <optional>
#include <ranges>
#include <utility>

namespace veltrane {
namespace release_detail {

template <class T>
inline constexpr bool is_optional = false;
template <class T>
inline constexpr bool is_optional<std::optional<T>> = true;

template <class Owned>
void release(Owned& owned) {
  if constexpr (is_optional<Owned>) {
    owned.reset();
  } else if constexpr (std::ranges::range<Owned>) {
    for (auto& element : owned) release(element);
    if constexpr (requires { owned.clear(); }) owned.clear();
  } else {
    [[maybe_unused]] const Owned released(std::move(owned));
  }
}

}  // namespace release_detail

template <class... Owned>
void release_in_order(Owned&... owned) {
  (release_detail::release(owned), ...);
}

}  // namespace veltrane

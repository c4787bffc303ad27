#pragma once

#include <utility>

namespace veltrane {

// Releases a move-only GL wrapper now, leaving it empty. C++ destroys members
// in reverse declaration order; owners whose objects must be deleted in
// another order release them explicitly in their destructor.
template <class Wrapper>
void release_now(Wrapper& wrapper) {
  Wrapper released(std::move(wrapper));
}

}  // namespace veltrane

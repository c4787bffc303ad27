#pragma once

#include "render_state/state_guard.hpp"

namespace veltrane {

namespace detail {
void restore_depth_test(bool enabled);
}

// Turns the depth test off while alive, if it was on.
class [[nodiscard]] DepthTestGuard : public StateGuard<bool, detail::restore_depth_test> {
 public:
  DepthTestGuard();
};

}  // namespace veltrane

#pragma once

#include "render_state/state_guard.hpp"

namespace veltrane {

namespace detail {
void restore_depth_mask(bool enabled);
}

// Turns depth writes off while alive, if they were on.
class [[nodiscard]] DepthMaskGuard : public StateGuard<bool, detail::restore_depth_mask> {
 public:
  DepthMaskGuard();
};

}  // namespace veltrane

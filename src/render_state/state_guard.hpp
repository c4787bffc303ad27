#pragma once

#include <optional>
#include <utility>

namespace veltrane {

// The shared shape of the render-state guards: the previous value, kept only
// when the guard changed the state, is put back once when the guard ends.
// Move-only; a moved-from guard restores nothing.
template <class T, void (*Restore)(T)>
class StateGuard {
 public:
  StateGuard(StateGuard&& other) noexcept : previous_(std::exchange(other.previous_, std::nullopt)) {}
  StateGuard& operator=(StateGuard&&) = delete;
  StateGuard(const StateGuard&) = delete;
  StateGuard& operator=(const StateGuard&) = delete;
  ~StateGuard() { release(); }

  // Restores the changed state now; later releases do nothing.
  void release() {
    if (previous_) Restore(*std::exchange(previous_, std::nullopt));
  }

  // The value to restore; absent when nothing was changed.
  const std::optional<T>& previous() const { return previous_; }

 protected:
  explicit StateGuard(std::optional<T> previous) : previous_(std::move(previous)) {}

 private:
  std::optional<T> previous_;
};

}  // namespace veltrane

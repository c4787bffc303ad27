#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "core/fatal.hpp"

namespace veltrane {

// A value shared by reference counting that one holder at a time may change.
// read() hands out a guard for looking, write() one for changing; a write while
// any guard is alive, or a read while a write guard is alive, is a fatal stop.
template <class T>
class Shared {
  struct Cell {
    template <class... Args>
    explicit Cell(Args&&... args) : value(std::forward<Args>(args)...) {}
    T value;
    int borrows = 0;  // > 0: that many readers, -1: one writer
  };

 public:
  template <class Guarded, int Kind>
  class Guard {
   public:
    explicit Guard(std::shared_ptr<Cell> cell) : cell_(std::move(cell)) {}
    Guard(Guard&& other) noexcept : cell_(std::move(other.cell_)) {}
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;
    Guard& operator=(Guard&&) = delete;
    ~Guard() {
      if (!cell_) return;
      if constexpr (Kind < 0)
        cell_->borrows = 0;
      else
        --cell_->borrows;
    }
    Guarded& operator*() const { return cell_->value; }
    Guarded* operator->() const { return &cell_->value; }
    Guarded* get() const { return &cell_->value; }

   private:
    std::shared_ptr<Cell> cell_;  // keeps the value alive while in use
  };
  using ReadGuard = Guard<const T, 1>;
  using WriteGuard = Guard<T, -1>;

  template <class... Args>
  static Shared make(Args&&... args) {
    return Shared(std::make_shared<Cell>(std::forward<Args>(args)...));
  }

  ReadGuard read(std::source_location where = std::source_location::current()) const {
    if (cell_->borrows < 0) fatal("shared value already taken for change", where);
    ++cell_->borrows;
    return ReadGuard(cell_);
  }

  WriteGuard write(std::source_location where = std::source_location::current()) const {
    if (cell_->borrows != 0) fatal("shared value already in use", where);
    cell_->borrows = -1;
    return WriteGuard(cell_);
  }

  // A link that does not keep the value alive (a child's link to its parent,
  // an object's link to itself).
  class Weak {
   public:
    Weak() = default;
    // The value, shared again; absent once its last holder has released it.
    std::optional<Shared> lock() const {
      if (auto cell = cell_.lock()) return Shared(std::move(cell));
      return std::nullopt;
    }
    bool expired() const { return cell_.expired(); }
    // Tells only whether the value lives: following the link could print a
    // whole tree again, or take a guard the caller holds for change.
    std::string to_string() const { return std::string("Weak { alive: ") + (expired() ? "false" : "true") + " }"; }

   private:
    friend class Shared;
    explicit Weak(std::weak_ptr<Cell> cell) : cell_(std::move(cell)) {}
    std::weak_ptr<Cell> cell_;
  };

  Weak downgrade() const { return Weak(cell_); }

  long use_count() const { return cell_.use_count(); }
  bool same_as(const Shared& other) const { return cell_ == other.cell_; }

 private:
  explicit Shared(std::shared_ptr<Cell> cell) : cell_(std::move(cell)) {}
  std::shared_ptr<Cell> cell_;
};

}  // namespace veltrane

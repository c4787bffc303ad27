/*
 * Tests release_in_order, which releases what its arguments own in argument order and a
 * container's elements front to back. Each Owner writes its id to a shared list when released, so
 * the list shows the order. The helper leaves the optional and shared_ptr empty and clears the
 * vector and deque, so scope exit releases nothing a second time.
 */
#include "core/release.hpp"

#include <gtest/gtest.h>

#include <array>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "core/release_owner.hpp"

namespace veltrane {
namespace {

using testing::Owner;

TEST(ReleaseInOrder, ReleasesEachArgumentInTurnWhateverTheDeclarationOrder) {
  std::vector<int> released;
  {
    Owner third(3, released);
    std::optional<Owner> second(std::in_place, 2, released);
    auto first = std::make_shared<Owner>(1, released);
    // Called inside the scope, so the checks see the helper's order before any destructor runs.
    release_in_order(first, second, third);
    EXPECT_EQ(released, (std::vector<int>{1, 2, 3}));
    EXPECT_FALSE(first);
    EXPECT_FALSE(second);
  }
  EXPECT_EQ(released, (std::vector<int>{1, 2, 3})) << "the emptied members release nothing when they go";
}

// C++ destroys an array's elements last first; the helper goes front to back
// in every container.
TEST(ReleaseInOrder, ReleasesAContainersElementsFrontToBack) {
  std::vector<int> released;
  std::array<Owner, 2> array{Owner(1, released), Owner(2, released)};
  std::vector<std::unique_ptr<Owner>> vector;
  vector.push_back(std::make_unique<Owner>(3, released));
  vector.push_back(std::make_unique<Owner>(4, released));
  std::deque<Owner> deque;
  deque.emplace_back(5, released);
  deque.emplace_back(6, released);
  release_in_order(array, vector, deque);
  EXPECT_EQ(released, (std::vector<int>{1, 2, 3, 4, 5, 6}));
  EXPECT_TRUE(vector.empty());
  EXPECT_TRUE(deque.empty());
}

TEST(ReleaseInOrder, AMovedFromOrReleasedOwnerReleasesNothing) {
  std::vector<int> released;
  Owner owner(1, released);
  Owner moved(std::move(owner));
  release_in_order(owner);
  EXPECT_TRUE(released.empty());
  // The same owner is passed twice; the second pass finds nothing left to release.
  release_in_order(moved, moved);
  EXPECT_EQ(released, (std::vector<int>{1}));
}

}  // namespace
}  // namespace veltrane

// Paths that must allocate nothing: a success must not pay for the context it
// would add to an error, and a destructor that releases its members must not
// need memory. This file replaces the global allocation functions of the test
// executable with counting ones.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "core/error.hpp"
#include "core/release.hpp"
#include "core/release_owner.hpp"
#include "support/counting_new.hpp"

namespace veltrane {
namespace {

using testing::heap_allocations;

// The fixed step adds a context to three results every step.
TEST(ErrorChain, WithContextOnASuccessAllocatesNothing) {
  ASSERT_TRUE(testing::allocations_are_counted()) << "the counting allocator is in use";
  const long counted = heap_allocations;
  auto ok = with_context(Result<int>(5), "failed to update particle system emitters, a sentence past any small string");
  EXPECT_EQ(heap_allocations - counted, 0);
  EXPECT_EQ(*ok, 5);
}

TEST(ErrorChain, WithContextOnAnErrorStillAddsTheSentence) {
  auto failed = with_context(Result<int>(fail("inner")), std::string("failed to ") + "do it");
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().chain(), (std::vector<std::string>{"inner", "failed to do it"}));
}

// The pipeline's steps are a deque, whose move constructor allocates a new map.
TEST(ReleaseInOrder, ReleasingADequeAndAVectorAllocatesNothing) {
  std::vector<int> released;
  released.reserve(6);
  std::deque<testing::Owner> deque;
  std::vector<testing::Owner> vector;
  vector.reserve(3);
  for (int id = 1; id <= 3; ++id) {
    deque.emplace_back(id, released);
    vector.emplace_back(id + 3, released);
  }
  ASSERT_TRUE(testing::allocations_are_counted()) << "the counting allocator is in use";
  const long counted = heap_allocations;
  release_in_order(deque, vector);
  EXPECT_EQ(heap_allocations - counted, 0);
  EXPECT_EQ(released, (std::vector<int>{1, 2, 3, 4, 5, 6}));
  EXPECT_TRUE(deque.empty());
  EXPECT_TRUE(vector.empty());
}

}  // namespace
}  // namespace veltrane

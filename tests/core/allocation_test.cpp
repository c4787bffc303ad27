// Paths that must allocate nothing: a success must not pay for the context it
// would add to an error, and a destructor that releases its members must not
// need memory. This file replaces the global allocation functions of the test
// executable with counting ones.
#include <gtest/gtest.h>

#include <deque>
#include <utility>
#include <vector>

#include "core/error.hpp"
#include "core/release.hpp"
#include "support/counting_new.hpp"

namespace veltrane {
namespace {

using testing::heap_allocations;

// The fixed step adds a context to three results every step.
TEST(ErrorChain, WithContextOnASuccessAllocatesNothing) {
  const long before = heap_allocations;
  ::operator delete(::operator new(1));  // a call, unlike a new-expression, is never elided
  ASSERT_GT(heap_allocations, before) << "the counting allocator is in use";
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

// A move-only owner that counts its release; a moved-from one owns nothing.
class CountedOwner {
 public:
  explicit CountedOwner(int& released) : released_(&released) {}
  CountedOwner(CountedOwner&& other) noexcept : released_(std::exchange(other.released_, nullptr)) {}
  CountedOwner& operator=(CountedOwner&&) = delete;
  ~CountedOwner() {
    if (released_ != nullptr) ++*released_;
  }

 private:
  int* released_;
};

// The pipeline's steps are a deque, whose move constructor allocates a new map.
TEST(ReleaseInOrder, ReleasingADequeAndAVectorAllocatesNothing) {
  int released = 0;
  std::deque<CountedOwner> deque;
  std::vector<CountedOwner> vector;
  vector.reserve(3);
  for (int i = 0; i < 3; ++i) {
    deque.emplace_back(released);
    vector.emplace_back(released);
  }
  const long before = heap_allocations;
  ::operator delete(::operator new(1));
  ASSERT_GT(heap_allocations, before) << "the counting allocator is in use";
  const long counted = heap_allocations;
  release_in_order(deque, vector);
  EXPECT_EQ(heap_allocations - counted, 0);
  EXPECT_EQ(released, 6);
  EXPECT_TRUE(deque.empty());
  EXPECT_TRUE(vector.empty());
}

}  // namespace
}  // namespace veltrane

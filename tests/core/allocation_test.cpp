// A success must not pay for the context it would add to an error: this file
// replaces the global allocation functions of the test executable with
// counting ones.
#include <gtest/gtest.h>

#include "core/error.hpp"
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

}  // namespace
}  // namespace veltrane

/*
 * Tests Shared<T>::Weak, a link made by downgrade that is not a holder. lock gives a Shared while
 * some holder lives and nothing once the last one goes.
 */
#include <gtest/gtest.h>

#include "core/shared.hpp"

namespace veltrane {
namespace {

TEST(SharedWeak, LocksWhileAHolderLivesAndExpiresAfter) {
  Shared<int>::Weak link;
  EXPECT_FALSE(link.lock());
  {
    const auto value = Shared<int>::make(5);
    link = value.downgrade();
    // downgrade added no holder.
    EXPECT_EQ(value.use_count(), 1);
    const auto again = link.lock();
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->same_as(value));
    EXPECT_EQ(*again->read(), 5);
  }
  EXPECT_TRUE(link.expired());
  EXPECT_FALSE(link.lock());
}

TEST(SharedWeak, ValueCanHoldALinkToItself) {
  struct Node {
    Shared<Node>::Weak self;
  };
  Shared<Node>::Weak outside;
  {
    const auto node = Shared<Node>::make();
    // The write guard is a temporary that ends with this statement, before the read below.
    node.write()->self = node.downgrade();
    outside = node.downgrade();
    EXPECT_TRUE(node.read()->self.lock()->same_as(node));
  }
  // The self link did not keep it alive.
  EXPECT_TRUE(outside.expired());
}

}  // namespace
}  // namespace veltrane

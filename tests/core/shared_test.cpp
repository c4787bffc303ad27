/*
 * Tests Shared, whose copies share one value behind run-time guards. Read guards may overlap, but
 * a write guard excludes every other guard, and any conflicting request throws FatalStop.
 */
#include "core/shared.hpp"

#include <gtest/gtest.h>

namespace veltrane {
namespace {

TEST(Shared, HoldersSeeOneValue) {
  auto a = Shared<int>::make(1);
  auto b = a;
  *a.write() = 7;
  EXPECT_EQ(*b.read(), 7);
  // a and b each count as a holder.
  EXPECT_EQ(a.use_count(), 2);
}

TEST(Shared, ReadersMayOverlap) {
  auto a = Shared<int>::make(3);
  auto r1 = a.read();
  auto r2 = a.read();
  EXPECT_EQ(*r1 + *r2, 6);
}

TEST(Shared, SecondWriteWhileInUseIsAFatalStop) {
  auto a = Shared<int>::make(0);
  auto w = a.write();
  EXPECT_THROW(a.write(), FatalStop);
  EXPECT_THROW(a.read(), FatalStop);
}

TEST(Shared, WriteWhileReadIsAFatalStop) {
  auto a = Shared<int>::make(0);
  auto r = a.read();
  EXPECT_THROW(a.write(), FatalStop);
}

TEST(Shared, ReleasedGuardFreesTheValueForChange) {
  auto a = Shared<int>::make(0);
  { auto w = a.write(); }
  { auto r = a.read(); }
  EXPECT_NO_THROW(*a.write() = 1);
}

}  // namespace
}  // namespace veltrane

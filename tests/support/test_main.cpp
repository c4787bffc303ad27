// The main() of every test program.
#include <gtest/gtest.h>

#include "support/texture_units.hpp"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::UnitTest::GetInstance()->listeners().Append(veltrane::testing::texture_units_given_back());
  return RUN_ALL_TESTS();
}

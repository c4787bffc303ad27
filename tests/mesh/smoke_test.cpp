/*
 * Builds a ScreenTriangle and the cube SimpleMesh, checking their index counts (3 and 36) and the
 * cube's name.
 */
#include <gtest/gtest.h>

#include "mesh/screen_triangle.hpp"
#include "mesh/simple.hpp"
#include "support/gl_test.hpp"

namespace veltrane {
namespace {

using MeshSmoke = testing::GlTest;

TEST_F(MeshSmoke, BuildsBothMeshes) {
  ScreenTriangle triangle;
  auto cube = SimpleMesh::cube();
  EXPECT_EQ(triangle.index_buffer().len(), 3u);
  EXPECT_EQ(cube.index_buffer().len(), 36u);
  EXPECT_EQ(cube.name(), "Cube");
}

}  // namespace
}  // namespace veltrane

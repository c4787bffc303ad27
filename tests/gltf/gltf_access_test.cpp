// Every index and byte range from the file is checked before it is read: a
// broken link stops the load with a message that names it, logged at Error.

#include "gltf/gltf_access.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "core/log.hpp"
#include "gltf_builder/gltf_builder.hpp"
#include "support/fatal_expect.hpp"
#include "support/log_capture.hpp"

namespace veltrane::gltf {
namespace {

using testing::fatal_message;
using testing::LogCapture;
using tools::GltfBuilder;

// The stop of an accessor without a view, which the caller words.
constexpr const char* NO_VIEW = "no view here";

// One logger for the test file, made on the first call and shared by every test; accessor_bytes
// logs its stops to it, where LogCapture collects them.
spdlog::logger& logger() {
  static const auto instance = logging::get("veltrane::gltf::access_test");
  return *instance;
}

// Four VEC3 floats in one view of 48 bytes: accessor 0.
GltfBuilder four_points() {
  GltfBuilder b;
  b.floats({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, TINYGLTF_TYPE_VEC3, 3);
  return b;
}

// Each case starts from four_points, breaks one link with spoil, and reads accessor index.
struct BrokenCase {
  std::string name;
  std::function<void(tinygltf::Model&)> spoil;
  int index;            // of the accessor read
  std::string message;  // of the stop, also logged at Error but for the accessor without a view
  bool whole_view = false;  // the accessor's view is whole, only its elements do not fit it
  friend void PrintTo(const BrokenCase& c, std::ostream* out) { *out << c.name; }
};

class BrokenAccessor : public ::testing::TestWithParam<BrokenCase> {};

// fatal_message runs the read and returns the text it stops with. view_of_accessor then says
// whether the view by itself is sound: true only where the fault lies in the accessor's elements.
// NO_VIEW is the caller's own wording for an accessor without a view, so that stop is expected
// with nothing logged.
TEST_P(BrokenAccessor, StopsWithAMessageThatNamesIt) {
  const auto& c = GetParam();
  auto b = four_points();
  c.spoil(b.model);
  const LogCapture log;
  EXPECT_EQ(fatal_message([&] { accessor_bytes(b.model, c.index, NO_VIEW, logger()); }), c.message);
  EXPECT_EQ(view_of_accessor(b.model, c.index).has_value(), c.whole_view);
  if (c.message == NO_VIEW) {
    EXPECT_TRUE(log.lines().empty());
  } else {
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].level, spdlog::level::err);
    EXPECT_EQ(log.lines()[0].message, c.message);
  }
}

// Worked numbers for a view of 48 bytes: an offset of 8 puts its end at 56; five 12-byte elements
// need 60; an accessor offset of 4 puts the last element's end at 4 + 3*12 + 12 = 52; a stride of
// 64 puts it at 3*64 + 12 = 204. A count of 2^62 times 12 bytes does not fit in 64 bits, and it
// must still be refused rather than wrap to a small size.
INSTANTIATE_TEST_SUITE_P(
    Links, BrokenAccessor,
    ::testing::Values(
        BrokenCase{"NegativeAccessor", [](auto&) {}, -1, "Accessor -1 does not exist"},
        BrokenCase{"AccessorPastTheList", [](auto&) {}, 1, "Accessor 1 does not exist"},
        BrokenCase{"NoView", [](auto& m) { m.accessors[0].bufferView = -1; }, 0, NO_VIEW},
        BrokenCase{"MissingView", [](auto& m) { m.accessors[0].bufferView = 7; }, 0,
                   "Buffer view 7 of accessor 0 does not exist"},
        BrokenCase{"MissingBuffer", [](auto& m) { m.bufferViews[0].buffer = 3; }, 0,
                   "Buffer 3 of buffer view 0 does not exist"},
        BrokenCase{"ViewPastItsBuffer", [](auto& m) { m.bufferViews[0].byteOffset = 8; }, 0,
                   "Buffer view 0 (48 bytes from 8) does not fit its buffer of 48 bytes"},
        BrokenCase{"ViewStartPastItsBuffer",
                   [](auto& m) {
                     // An empty view is still refused when its start, 49, lies past the buffer's
                     // 48 bytes.
                     m.bufferViews[0].byteOffset = 49;
                     m.bufferViews[0].byteLength = 0;
                   },
                   0, "Buffer view 0 (0 bytes from 49) does not fit its buffer of 48 bytes"},
        BrokenCase{"UnknownComponentType", [](auto& m) { m.accessors[0].componentType = 5000; }, 0,
                   "Accessor 0 has the unknown type 3 or component type 5000", true},
        BrokenCase{"OneElementTooMany", [](auto& m) { m.accessors[0].count = 5; }, 0,
                   "Accessor 0 (5 elements of 12 bytes from 0) does not fit its buffer view 0 of 48 bytes", true},
        BrokenCase{"OffsetPushesTheLastElementOut", [](auto& m) { m.accessors[0].byteOffset = 4; }, 0,
                   "Accessor 0 (4 elements of 12 bytes from 4) does not fit its buffer view 0 of 48 bytes", true},
        BrokenCase{"StrideWiderThanTheView", [](auto& m) { m.bufferViews[0].byteStride = 64; }, 0,
                   "Accessor 0 (4 elements of 12 bytes from 0) does not fit its buffer view 0 of 48 bytes", true},
        BrokenCase{"CountThatWouldOverflow", [](auto& m) { m.accessors[0].count = std::size_t(1) << 62; }, 0,
                   "Accessor 0 (4611686018427387904 elements of 12 bytes from 0) does not fit its buffer view 0 "
                   "of 48 bytes", true}),
    [](const auto& info) { return info.param.name; });

// Stride 24 and offset 4 put element 1 at byte 28, which is float 7, so it reads 7 and 8. The
// element is two floats, 8 bytes, but step() is the stride. The last element ends at 4 + 24 + 8 =
// 36, inside the 48.
TEST(AccessorBytes, StepsByTheViewsStrideToEachElement) {
  auto b = four_points();
  // Two VEC2 elements 24 bytes apart, from the second float on.
  b.model.bufferViews[0].byteStride = 24;
  auto& accessor = b.model.accessors[0];
  accessor.type = TINYGLTF_TYPE_VEC2;
  accessor.count = 2;
  accessor.byteOffset = 4;
  const auto bytes = accessor_bytes(b.model, 0, NO_VIEW, logger());
  EXPECT_EQ(bytes.element_size, 8u);
  EXPECT_EQ(bytes.step(), 24u);
  float second[2];
  std::memcpy(second, bytes.element(1), sizeof(second));
  EXPECT_EQ(second[0], 7.0f);
  EXPECT_EQ(second[1], 8.0f);
  EXPECT_EQ(view_of_accessor(b.model, 0)->size(), 48u);
}

// One 4-byte float at 44 ends at 48, exactly the view's end, and is accepted; zero elements at
// offset 48 are accepted too.
TEST(AccessorBytes, AnElementThatEndsTheViewFitsAndNoElementsFitAnywhere) {
  auto b = four_points();
  b.model.accessors[0].type = TINYGLTF_TYPE_SCALAR;
  b.model.accessors[0].count = 1;
  b.model.accessors[0].byteOffset = 44;
  EXPECT_EQ(accessor_bytes(b.model, 0, NO_VIEW, logger()).count, 1u);
  b.model.accessors[0].count = 0;
  b.model.accessors[0].byteOffset = 48;
  EXPECT_EQ(accessor_bytes(b.model, 0, NO_VIEW, logger()).count, 0u);
}

// VEC3 float is 3*4, MAT4 float 16*4; an unknown type or component type gives 0.
TEST(ElementSize, IsComponentsTimesComponentBytes) {
  tinygltf::Accessor accessor;
  const auto size = [&](int type, int component_type) {
    accessor.type = type;
    accessor.componentType = component_type;
    return element_size(accessor);
  };
  EXPECT_EQ(size(TINYGLTF_TYPE_VEC3, TINYGLTF_COMPONENT_TYPE_FLOAT), 12u);
  EXPECT_EQ(size(TINYGLTF_TYPE_SCALAR, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT), 2u);
  EXPECT_EQ(size(TINYGLTF_TYPE_MAT4, TINYGLTF_COMPONENT_TYPE_FLOAT), 64u);
  EXPECT_EQ(size(TINYGLTF_TYPE_VEC4, TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE), 4u);
  EXPECT_EQ(size(-1, TINYGLTF_COMPONENT_TYPE_FLOAT), 0u);
  EXPECT_EQ(size(TINYGLTF_TYPE_VEC2, 0), 0u);
}

// Indices arrive as int from the file, so a negative one like -1 is refused here instead of being
// converted to a huge unsigned index.
TEST(InRange, TakesIndicesFromZeroToTheLastElement) {
  const std::vector<int> list(3);
  EXPECT_FALSE(in_range(list, -1));
  EXPECT_TRUE(in_range(list, 0));
  EXPECT_TRUE(in_range(list, 2));
  EXPECT_FALSE(in_range(list, 3));
  EXPECT_FALSE(in_range(std::vector<int>{}, 0));
}

}  // namespace
}  // namespace veltrane::gltf

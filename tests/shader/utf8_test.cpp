#include "shader/utf8.hpp"

#include <gtest/gtest.h>

namespace veltrane {
namespace {

struct Utf8Case {
  std::string bytes;
  bool valid;
  std::string decoded;
};

class Utf8 : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8, ChecksAndReplacesInvalidSequences) {
  EXPECT_EQ(is_valid_utf8(GetParam().bytes), GetParam().valid);
  EXPECT_EQ(decode_utf8_lossy(GetParam().bytes), GetParam().decoded);
}

const std::string R = "\xEF\xBF\xBD";  // U+FFFD

INSTANTIATE_TEST_SUITE_P(
    Cases, Utf8,
    ::testing::Values(Utf8Case{"", true, ""}, Utf8Case{"lightColor", true, "lightColor"},
                      Utf8Case{"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", true, "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
                      Utf8Case{"a\xFF" "b", false, "a" + R + "b"},
                      // A truncated sequence is one replacement, the byte after it survives.
                      Utf8Case{"a\xE2\x82" "b", false, "a" + R + "b"},
                      Utf8Case{"\xE2\x82", false, R},
                      // Overlong forms and surrogates are not UTF-8; each byte is replaced.
                      Utf8Case{"\xC0\xAF", false, R + R}, Utf8Case{"\xED\xA0\x80", false, R + R + R},
                      Utf8Case{"\xF4\x90\x80\x80", false, R + R + R + R},
                      Utf8Case{"\x80x", false, R + "x"}));

}  // namespace
}  // namespace veltrane

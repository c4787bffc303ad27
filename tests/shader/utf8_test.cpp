/*
 * Parameterised tests pair raw bytes with whether is_valid_utf8 accepts them and with what
 * decode_utf8_lossy returns, where rejected bytes become R. The cases cover empty, ASCII and
 * multibyte input, invalid and lone bytes, truncated sequences, overlong forms, surrogates and
 * values above the maximum.
 */
#include "shader/utf8.hpp"

#include <gtest/gtest.h>

namespace veltrane {
namespace {

struct Utf8Case {
  const char* label;
  std::string bytes;
  bool valid;
  std::string decoded;
};

// GoogleTest prints a parameter through PrintTo, so a failure shows only the case label.
void PrintTo(const Utf8Case& c, std::ostream* out) { *out << c.label; }

class Utf8 : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8, ChecksAndReplacesInvalidSequences) {
  EXPECT_EQ(is_valid_utf8(GetParam().bytes), GetParam().valid);
  EXPECT_EQ(decode_utf8_lossy(GetParam().bytes), GetParam().decoded);
}

const std::string R = "\xEF\xBF\xBD";  // U+FFFD

INSTANTIATE_TEST_SUITE_P(
    Cases, Utf8,
    ::testing::Values(Utf8Case{"empty", "", true, ""}, Utf8Case{"ascii", "lightColor", true, "lightColor"},
                      Utf8Case{"multibyte", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", true, "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
                      Utf8Case{"invalid_byte", "a\xFF" "b", false, "a" + R + "b"},
                      // A truncated sequence is one replacement, the byte after it survives.
                      Utf8Case{"truncated_inside", "a\xE2\x82" "b", false, "a" + R + "b"},
                      Utf8Case{"truncated_at_end", "\xE2\x82", false, R},
                      // Overlong forms and surrogates are not UTF-8; each byte is replaced.
                      Utf8Case{"overlong", "\xC0\xAF", false, R + R}, Utf8Case{"surrogate", "\xED\xA0\x80", false, R + R + R},
                      Utf8Case{"above_max", "\xF4\x90\x80\x80", false, R + R + R + R},
                      Utf8Case{"lone_continuation", "\x80x", false, R + "x"}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace veltrane

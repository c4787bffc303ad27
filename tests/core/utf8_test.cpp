/*
 * Tests the UTF-8 helpers from tables of cases. is_valid_utf8 judges a whole string, and
 * decode_utf8_lossy keeps valid sequences and writes U+FFFD for invalid ones. decode_utf8_at reads
 * one code point at a byte offset and moves the offset past it only on success. Each case carries
 * a label that names it in the test output.
 */
#include "core/utf8.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace veltrane {
namespace {

// decoded is what lossy decoding yields; in the cases shown it equals bytes exactly when valid is
// true.
struct Utf8Case {
  const char* label;
  std::string bytes;
  bool valid;
  std::string decoded;
};

// Printing only the label keeps raw bytes out of failure messages.
void PrintTo(const Utf8Case& c, std::ostream* out) { *out << c.label; }

class Utf8 : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8, ChecksAndReplacesInvalidSequences) {
  EXPECT_EQ(is_valid_utf8(GetParam().bytes), GetParam().valid);
  EXPECT_EQ(decode_utf8_lossy(GetParam().bytes), GetParam().decoded);
}

const std::string R = "\xEF\xBF\xBD";  // U+FFFD

// Literals are split after a hex escape, as in "a\xFF" "b", because an escape takes every hex
// digit that follows, so \xFFb would be read as one escape.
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

struct CodePointCase {
  const char* label;
  std::string bytes;
  std::optional<char32_t> code;  // of the first sequence
};

class Utf8CodePoint : public ::testing::TestWithParam<CodePointCase> {};

TEST_P(Utf8CodePoint, DecodesOneSequenceOrLeavesThePlace) {
  const auto& c = GetParam();
  std::size_t at = 0;
  EXPECT_EQ(decode_utf8_at(c.bytes, at), c.code);
  // Each case with a code is exactly one sequence, so success puts the offset at the end:
  // four_bytes moves it from 0 to 4.
  EXPECT_EQ(at, c.code ? c.bytes.size() : 0u) << "the place after the sequence, or unchanged";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Utf8CodePoint,
    ::testing::Values(CodePointCase{"ascii", "A", U'A'}, CodePointCase{"two_bytes", "\xC3\x9F", U'\u00DF'},
                      CodePointCase{"three_bytes", "\xEF\xAC\x81", U'\uFB01'},
                      CodePointCase{"four_bytes", "\xF0\x9F\x98\x80", U'\U0001F600'},
                      CodePointCase{"largest", "\xF4\x8F\xBF\xBF", U'\U0010FFFF'},
                      CodePointCase{"surrogate", "\xED\xA0\x80", std::nullopt},
                      CodePointCase{"overlong", "\xC0\xAF", std::nullopt},
                      CodePointCase{"truncated", "\xE2\x82", std::nullopt},
                      CodePointCase{"lone_continuation", "\x80", std::nullopt}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(Utf8CodePoint, WalksASequenceOfMixedWidths) {
  const std::string bytes = "a\xC3\xA9\xE2\x82\xAC";
  std::size_t at = 0;
  // at carries over from call to call: from 0 to 1, then to 3, then to 6.
  EXPECT_EQ(decode_utf8_at(bytes, at), U'a');
  EXPECT_EQ(decode_utf8_at(bytes, at), U'\u00E9');
  EXPECT_EQ(decode_utf8_at(bytes, at), U'\u20AC');
  EXPECT_EQ(at, bytes.size());
}

}  // namespace
}  // namespace veltrane

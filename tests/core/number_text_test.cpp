/*
 * Tests the two number readers. Either the whole text is read or nothing is: no sign, blanks,
 * trailing letters, hexadecimal, inf or nan. parse_unsigned_decimal accepts fractions and
 * exponents but rejects values beyond the range of double. parse_whole_number accepts only digits,
 * within 64 bits and within the inclusive range [least, most].
 */
#include "core/number_text.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

namespace veltrane {
namespace {

struct DecimalCase {
  const char* label;
  std::string text;
  std::optional<double> value;
};

// Makes gtest print a case by its label rather than by its bytes.
void PrintTo(const DecimalCase& c, std::ostream* out) { *out << c.label; }

class UnsignedDecimal : public ::testing::TestWithParam<DecimalCase> {};

TEST_P(UnsignedDecimal, IsReadWholeOrNotAtAll) {
  EXPECT_EQ(parse_unsigned_decimal(GetParam().text), GetParam().value) << '"' << GetParam().text << '"';
}

// The leading digit before a fraction may be left out, as in ".5". A sign is refused even on zero,
// so "-0" fails. 1e300 fits in a double, while 1e400 does not and is refused rather than read as
// infinity.
INSTANTIATE_TEST_SUITE_P(
    Texts, UnsignedDecimal,
    ::testing::Values(DecimalCase{"whole", "2", 2.0}, DecimalCase{"fraction", "0.5", 0.5},
                      DecimalCase{"fraction_alone", ".5", 0.5}, DecimalCase{"exponent", "5e-1", 0.5},
                      DecimalCase{"capital_exponent", "1E3", 1000.0}, DecimalCase{"zero", "0", 0.0},
                      DecimalCase{"large", "1e300", 1e300}, DecimalCase{"empty", "", std::nullopt},
                      DecimalCase{"minus", "-1", std::nullopt}, DecimalCase{"minus_zero", "-0", std::nullopt},
                      DecimalCase{"plus", "+2", std::nullopt}, DecimalCase{"leading_blank", " 2", std::nullopt},
                      DecimalCase{"trailing_blank", "2 ", std::nullopt}, DecimalCase{"unit", "2s", std::nullopt},
                      DecimalCase{"bare_exponent", "1e", std::nullopt}, DecimalCase{"hexadecimal", "0x10", std::nullopt},
                      DecimalCase{"inf", "inf", std::nullopt}, DecimalCase{"infinity", "infinity", std::nullopt},
                      DecimalCase{"nan", "nan", std::nullopt}, DecimalCase{"beyond_double", "1e400", std::nullopt},
                      DecimalCase{"word", "abc", std::nullopt}),
    [](const auto& info) { return std::string(info.param.label); });

struct WholeCase {
  const char* label;
  std::string text;
  std::uint64_t least, most;
  std::optional<std::uint64_t> value;
};

void PrintTo(const WholeCase& c, std::ostream* out) { *out << c.label; }

class WholeNumber : public ::testing::TestWithParam<WholeCase> {};

TEST_P(WholeNumber, IsReadWholeAndInItsRangeOrNotAtAll) {
  const WholeCase& c = GetParam();
  EXPECT_EQ(parse_whole_number(c.text, c.least, c.most), c.value) << '"' << c.text << '"';
}

// With this upper bound, the range adds no limit beyond the 64-bit width itself.
constexpr std::uint64_t ANY = std::numeric_limits<std::uint64_t>::max();

// 18446744073709551615 is 2^64 - 1 and is accepted, while one more is refused, as are twenty
// nines. Leading zeros are allowed. The range is inclusive: 5 within [5, 5] passes, but 4 and 10
// fall outside [5, 9].
INSTANTIATE_TEST_SUITE_P(
    Texts, WholeNumber,
    ::testing::Values(WholeCase{"digits", "1000", 0, ANY, 1000}, WholeCase{"zero", "0", 0, ANY, 0},
                      WholeCase{"leading_zero", "007", 0, ANY, 7},
                      WholeCase{"largest", "18446744073709551615", 0, ANY, ANY},
                      WholeCase{"only_value_of_range", "5", 5, 5, 5},
                      WholeCase{"beyond_64_bits", "18446744073709551616", 0, ANY, std::nullopt},
                      WholeCase{"twenty_nines", "99999999999999999999", 0, ANY, std::nullopt},
                      WholeCase{"below_range", "4", 5, 9, std::nullopt},
                      WholeCase{"above_range", "10", 5, 9, std::nullopt}, WholeCase{"empty", "", 0, ANY, std::nullopt},
                      WholeCase{"minus", "-1", 0, ANY, std::nullopt}, WholeCase{"plus", "+1", 0, ANY, std::nullopt},
                      WholeCase{"trailing_letter", "1000x", 0, ANY, std::nullopt},
                      WholeCase{"leading_blank", " 1", 0, ANY, std::nullopt},
                      WholeCase{"fraction", "1.0", 0, ANY, std::nullopt},
                      WholeCase{"exponent", "1e3", 0, ANY, std::nullopt}, WholeCase{"word", "abc", 0, ANY, std::nullopt}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace veltrane

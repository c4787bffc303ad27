#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace veltrane {

// Numbers in the texts of settings and command-line arguments, read whole or
// not at all: the text is the number and nothing else, with no blank, no
// sign and no character after it.

// A decimal number of the form "2", "0.5", ".5" or "5e-1" (digits with an
// optional fraction and exponent), finite; none for any other text (a sign,
// "inf", "nan", hexadecimal) and for a value beyond a double's range.
std::optional<double> parse_unsigned_decimal(std::string_view text);

// Decimal digits whose value lies from `least` to `most`; none for any other
// text and for a value outside that range.
std::optional<std::uint64_t> parse_whole_number(std::string_view text, std::uint64_t least, std::uint64_t most);

}  // namespace veltrane

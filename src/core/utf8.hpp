#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace veltrane {

// Driver texts (info logs, uniform names) and names read from files are bytes
// without a promised encoding; these check and decode them.
bool is_valid_utf8(std::string_view bytes);

// The bytes decoded as UTF-8, every invalid sequence replaced by U+FFFD.
std::string decode_utf8_lossy(std::string_view bytes);

// The code point of the well-formed sequence at bytes[at], moving `at` past
// it; nullopt (and `at` unchanged) for an ill-formed one. `at` must be below
// bytes.size().
std::optional<char32_t> decode_utf8_at(std::string_view bytes, std::size_t& at);

}  // namespace veltrane

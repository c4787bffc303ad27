#include "core/number_text.hpp"

#include <charconv>
#include <cmath>
#include <system_error>

namespace veltrane {

std::optional<double> parse_unsigned_decimal(std::string_view text) {
  // std::from_chars reads no blank and no plus sign, and no hexadecimal in
  // the general format; of a sign, a minus is all it would take.
  if (text.empty() || text.front() == '-') return std::nullopt;
  double value = 0.0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::optional<std::uint64_t> parse_whole_number(std::string_view text, std::uint64_t least, std::uint64_t most) {
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < least || value > most)
    return std::nullopt;
  return value;
}

}  // namespace veltrane

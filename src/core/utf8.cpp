#include "core/utf8.hpp"

#include <cstddef>
#include <cstdint>

namespace veltrane {

namespace {

constexpr std::string_view REPLACEMENT = "\xEF\xBF\xBD";

// Length of the well-formed UTF-8 sequence at the start of `bytes`, or 0 when
// it is not one. Overlong forms, surrogates and values above U+10FFFF are
// ill-formed. When ill-formed, `maximal` is the length of the longest prefix
// that could have started a valid sequence (at least 1): that prefix becomes
// one replacement character, as the Unicode "maximal subpart" practice says.
std::size_t sequence_length(std::string_view bytes, std::size_t& maximal) {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(bytes[i]); };
  maximal = 1;
  const std::uint8_t lead = byte(0);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  std::uint8_t low = 0x80, high = 0xBF;  // range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  for (std::size_t i = 1; i < length; ++i) {
    if (i >= bytes.size()) return 0;
    const std::uint8_t b = byte(i);
    const bool ok = i == 1 ? (b >= low && b <= high) : (b >= 0x80 && b <= 0xBF);
    if (!ok) return 0;
    maximal = i + 1;
  }
  return length;
}

}  // namespace

std::optional<char32_t> decode_utf8_at(std::string_view bytes, std::size_t& at) {
  std::size_t maximal = 0;
  const std::size_t length = sequence_length(bytes.substr(at), maximal);
  if (length == 0) return std::nullopt;
  const auto lead = static_cast<std::uint8_t>(bytes[at]);
  static constexpr std::uint8_t LEAD_BITS[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
  char32_t code = lead & LEAD_BITS[length];
  for (std::size_t i = 1; i < length; ++i) {
    code = (code << 6) | (static_cast<std::uint8_t>(bytes[at + i]) & 0x3F);
  }
  at += length;
  return code;
}

bool is_valid_utf8(std::string_view bytes) {
  std::size_t maximal = 0;
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t length = sequence_length(bytes.substr(at), maximal);
    if (length == 0) return false;
    at += length;
  }
  return true;
}

std::string decode_utf8_lossy(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  std::size_t maximal = 0;
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t length = sequence_length(bytes.substr(at), maximal);
    if (length == 0) {
      out += REPLACEMENT;
      at += maximal;
    } else {
      out += bytes.substr(at, length);
      at += length;
    }
  }
  return out;
}

}  // namespace veltrane

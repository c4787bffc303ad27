#pragma once

#include <cstdint>

namespace veltrane::testing {

// The 64-bit FNV-1a hash of a range of bytes (char or unsigned char): a
// short fingerprint of a file's bytes, or a seed made from a text.
template <class Bytes>
constexpr std::uint64_t fnv1a(const Bytes& bytes) {
  std::uint64_t hash = 0xcbf29ce484222325u;
  for (const auto byte : bytes) hash = (hash ^ static_cast<std::uint8_t>(byte)) * 0x100000001b3u;
  return hash;
}

}  // namespace veltrane::testing

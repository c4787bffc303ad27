#pragma once

// The binary glTF container as bytes: a 12-byte header (magic, version, total
// length) and chunks of (length, type, data). Parsed leniently so that a
// mutation can start from any valid file and write any invalid one.

#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <vector>

namespace veltrane::testing::hostile {

using Bytes = std::vector<std::uint8_t>;

inline constexpr std::uint32_t GLB_MAGIC = 0x46546C67;  // "glTF"
inline constexpr std::uint32_t CHUNK_JSON = 0x4E4F534A;
inline constexpr std::uint32_t CHUNK_BIN = 0x004E4942;
inline constexpr std::size_t GLB_HEADER_SIZE = 12;
inline constexpr std::size_t CHUNK_HEADER_SIZE = 8;

inline std::uint32_t read_u32(std::span<const std::uint8_t> bytes, std::size_t at) {
  std::uint32_t value = 0;
  std::memcpy(&value, bytes.data() + at, 4);
  return value;
}

inline void write_u32(Bytes& bytes, std::size_t at, std::uint32_t value) { std::memcpy(bytes.data() + at, &value, 4); }

struct GlbChunk {
  std::uint32_t type = 0;
  Bytes data;
};

struct Glb {
  std::uint32_t version = 2;
  std::vector<GlbChunk> chunks;

  // Chunk i's header offset in the written file.
  std::size_t chunk_offset(std::size_t i) const {
    std::size_t at = GLB_HEADER_SIZE;
    for (std::size_t c = 0; c < i; ++c) at += CHUNK_HEADER_SIZE + padded(chunks[c]);
    return at;
  }

  // JSON chunks are padded with blanks, the others with zeros, to 4 bytes.
  static std::size_t padded(const GlbChunk& chunk) { return (chunk.data.size() + 3) / 4 * 4; }

  Bytes write() const {
    Bytes out(GLB_HEADER_SIZE);
    write_u32(out, 0, GLB_MAGIC);
    write_u32(out, 4, version);
    for (const auto& chunk : chunks) {
      const std::size_t at = out.size();
      out.resize(at + CHUNK_HEADER_SIZE);
      write_u32(out, at, static_cast<std::uint32_t>(padded(chunk)));
      write_u32(out, at + 4, chunk.type);
      out.insert(out.end(), chunk.data.begin(), chunk.data.end());
      out.resize(at + CHUNK_HEADER_SIZE + padded(chunk), chunk.type == CHUNK_JSON ? ' ' : 0);
    }
    write_u32(out, 8, static_cast<std::uint32_t>(out.size()));
    return out;
  }

  // The chunks of a well-formed file; nullopt for anything else.
  static std::optional<Glb> parse(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < GLB_HEADER_SIZE || read_u32(bytes, 0) != GLB_MAGIC) return std::nullopt;
    Glb glb;
    glb.version = read_u32(bytes, 4);
    std::size_t at = GLB_HEADER_SIZE;
    while (at + CHUNK_HEADER_SIZE <= bytes.size()) {
      const std::size_t length = read_u32(bytes, at);
      if (length > bytes.size() - at - CHUNK_HEADER_SIZE) return std::nullopt;
      GlbChunk chunk{read_u32(bytes, at + 4), {}};
      chunk.data.assign(bytes.begin() + static_cast<std::ptrdiff_t>(at + CHUNK_HEADER_SIZE),
                        bytes.begin() + static_cast<std::ptrdiff_t>(at + CHUNK_HEADER_SIZE + length));
      glb.chunks.push_back(std::move(chunk));
      at += CHUNK_HEADER_SIZE + length;
    }
    if (glb.chunks.empty() || glb.chunks[0].type != CHUNK_JSON) return std::nullopt;
    return glb;
  }
};

}  // namespace veltrane::testing::hostile

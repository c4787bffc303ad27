#include "particles/sprite.hpp"

#include <array>
#include <cstddef>

namespace veltrane::particles {

namespace {

// The sprite is generated at compile time: its index image, then the PNG
// around it. That takes more evaluation steps than clang allows by default,
// and src/CMakeLists.txt raises its limit for this file.

constexpr int SPRITE_SIZE = 256;
constexpr int ROW_BYTES = SPRITE_SIZE + 1;  // filter byte + indices
constexpr std::size_t RAW_BYTES = std::size_t{ROW_BYTES} * SPRITE_SIZE;

// Alpha along the radius, through these knots. Between two knots it is linear
// in the squared radius, which needs no square root at compile time; 1 beyond
// the last knot.
struct Knot {
  int radius;
  int alpha;
};
constexpr Knot ALPHA_KNOTS[] = {{0, 255}, {40, 211}, {80, 110}, {100, 52}, {120, 4}, {124, 1}};

constexpr std::uint8_t alpha_at_squared(int squared) {
  for (std::size_t i = 1; i < std::size(ALPHA_KNOTS); ++i) {
    const Knot a = ALPHA_KNOTS[i - 1];
    const Knot b = ALPHA_KNOTS[i];
    const int a2 = a.radius * a.radius;
    const int b2 = b.radius * b.radius;
    if (squared <= b2) {
      // rounded to the nearest integer
      const int span = b2 - a2;
      const int num = a.alpha * span + (b.alpha - a.alpha) * (squared - a2);
      return static_cast<std::uint8_t>((2 * num + span) / (2 * span));
    }
  }
  return 1;
}

// Plain arrays: std::array's accessors cost compile-time evaluation steps.
struct RawImage {
  std::uint8_t bytes[RAW_BYTES]{};
};

constexpr RawImage raw_rows() {
  RawImage image;
  std::uint8_t* raw = image.bytes;
  for (int y = 0; y < SPRITE_SIZE; ++y) {
    raw[std::size_t(y) * ROW_BYTES] = 0;  // filter: none
    for (int x = 0; x < SPRITE_SIZE; ++x) {
      const int dx = x - SPRITE_SIZE / 2;
      const int dy = y - SPRITE_SIZE / 2;
      // index i has alpha i + 1
      raw[std::size_t(y) * ROW_BYTES + 1 + x] = alpha_at_squared(dx * dx + dy * dy) - 1;
    }
  }
  return image;
}

constexpr std::size_t PNG_CAPACITY = RAW_BYTES + 2048;  // + headers, palette, table

struct ByteWriter {
  std::uint8_t bytes[PNG_CAPACITY]{};
  std::size_t size = 0;
  constexpr void byte(std::uint8_t b) { bytes[size++] = b; }
  constexpr void u32_be(std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) byte(static_cast<std::uint8_t>(v >> shift));
  }
};

// Stored (uncompressed) deflate blocks: a Huffman coder is not worth its
// compile-time cost for 64 KiB.
constexpr void deflate_stored(ByteWriter& out, const std::uint8_t* raw) {
  out.byte(0x78);  // zlib: deflate, 32 KiB window
  out.byte(0x01);
  constexpr std::size_t MAX_BLOCK = 65535;
  for (std::size_t at = 0; at < RAW_BYTES; at += MAX_BLOCK) {
    const std::size_t length = RAW_BYTES - at < MAX_BLOCK ? RAW_BYTES - at : MAX_BLOCK;
    out.byte(at + length == RAW_BYTES ? 1 : 0);  // final flag, block type 0
    out.byte(static_cast<std::uint8_t>(length));
    out.byte(static_cast<std::uint8_t>(length >> 8));
    out.byte(static_cast<std::uint8_t>(~length));
    out.byte(static_cast<std::uint8_t>(~length >> 8));
    for (std::size_t i = 0; i < length; ++i) out.byte(raw[at + i]);
  }
  std::uint32_t a = 1, b = 0;
  for (std::size_t i = 0; i < RAW_BYTES; ++i) {
    a = (a + raw[i]) % 65521;
    b = (b + a) % 65521;
  }
  out.u32_be((b << 16) | a);
}

constexpr std::uint32_t crc32(const ByteWriter& out, std::size_t from) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::size_t i = from; i < out.size; ++i) {
    crc ^= out.bytes[i];
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// Writes one chunk: length, type, the body's bytes, CRC over type and body.
template <class Body>
constexpr void chunk(ByteWriter& out, const char (&type)[5], Body body) {
  const std::size_t length_at = out.size;
  out.u32_be(0);
  const std::size_t type_at = out.size;
  for (int i = 0; i < 4; ++i) out.byte(static_cast<std::uint8_t>(type[i]));
  body(out);
  const auto length = static_cast<std::uint32_t>(out.size - type_at - 4);
  for (int i = 0; i < 4; ++i) out.bytes[length_at + i] = static_cast<std::uint8_t>(length >> (24 - 8 * i));
  out.u32_be(crc32(out, type_at));
}

constexpr ByteWriter encode_sprite() {
  ByteWriter out;
  for (std::uint8_t b : {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A}) out.byte(b);
  chunk(out, "IHDR", [](ByteWriter& o) {
    o.u32_be(SPRITE_SIZE);
    o.u32_be(SPRITE_SIZE);
    for (std::uint8_t b : {8, 3, 0, 0, 0}) o.byte(b);  // 8-bit indexed, no interlace
  });
  chunk(out, "PLTE", [](ByteWriter& o) {
    for (int i = 0; i < 255 * 3; ++i) o.byte(255);
  });
  chunk(out, "tRNS", [](ByteWriter& o) {
    for (int i = 0; i < 254; ++i) o.byte(static_cast<std::uint8_t>(i + 1));
  });
  const auto raw = raw_rows();
  chunk(out, "IDAT", [&raw](ByteWriter& o) { deflate_stored(o, raw.bytes); });
  chunk(out, "IEND", [](ByteWriter&) {});
  return out;
}

constexpr ByteWriter ENCODED = encode_sprite();

constexpr auto trimmed() {
  std::array<std::uint8_t, ENCODED.size> png{};
  for (std::size_t i = 0; i < png.size(); ++i) png[i] = ENCODED.bytes[i];
  return png;
}

constexpr auto DEFAULT_PARTICLE_SPRITE = trimmed();

}  // namespace

std::span<const std::uint8_t> default_particle_sprite_png() { return DEFAULT_PARTICLE_SPRITE; }

}  // namespace veltrane::particles

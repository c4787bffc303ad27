#pragma once

// The mutation families: each turns one valid fixture into a deterministic
// list of broken files. Byte-level families work on the file as it is;
// structural ones edit the JSON document (or the binary chunk) and write a
// file whose container is otherwise well-formed, so that the fault reaches
// the loader's own checks rather than only the container's.

#include <nlohmann/json.hpp>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <functional>
#include <limits>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "hostile/fixture.hpp"
#include "support/fnv1a.hpp"

namespace veltrane::testing::hostile {

struct Mutant {
  std::string what;
  Bytes bytes;
};

// Fixed-seed generator: the same fixture and family always give the same files.
class Rng {
 public:
  explicit Rng(std::string_view seed_text) : engine_(fnv1a(seed_text)) {}
  std::uint64_t below(std::uint64_t n) { return n == 0 ? 0 : engine_() % n; }
  template <class T>
  const T& pick(const std::vector<T>& list) { return list[below(list.size())]; }
  // Up to n entries of the list, in list order, chosen without repetition.
  template <class T>
  std::vector<T> sample(const std::vector<T>& list, std::size_t n) {
    if (list.size() <= n) return list;
    std::vector<std::size_t> order(list.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    for (std::size_t i = 0; i < n; ++i) std::swap(order[i], order[i + below(order.size() - i)]);
    order.resize(n);
    std::sort(order.begin(), order.end());
    std::vector<T> out;
    for (std::size_t i : order) out.push_back(list[i]);
    return out;
  }

 private:
  std::mt19937_64 engine_;
};

using Json = nlohmann::json;
using Pointer = Json::json_pointer;

// ---- where the document keeps indices, byte ranges and plain numbers ----

struct Slots {
  std::vector<Pointer> indices;  // references to other objects by index
  std::vector<Pointer> ranges;   // byteOffset, byteLength, count, byteStride
  std::vector<Pointer> numbers;  // every other number (transforms, factors, camera, lights)
};

inline bool is_index_key(std::string_view key) {
  static const std::set<std::string_view> keys = {
      "bufferView", "buffer", "indices", "material", "mesh",  "camera", "skin",  "source", "sampler",
      "index",      "input",  "output",  "node",     "light", "scene",  "inverseBindMatrices"};
  return keys.contains(key);
}
inline bool is_index_list_key(std::string_view key) {
  return key == "children" || key == "nodes" || key == "joints" || key == "attributes";
}
inline bool is_range_key(std::string_view key) {
  return key == "byteOffset" || key == "byteLength" || key == "count" || key == "byteStride";
}
// Enumerations: changing them is a type fault, which the other families reach.
inline bool is_enum_key(std::string_view key) {
  static const std::set<std::string_view> keys = {"componentType", "mode", "magFilter", "minFilter",
                                                  "wrapS",         "wrapT", "target"};
  return keys.contains(key);
}

inline void collect_slots(const Json& value, const Pointer& at, std::string_view key, std::string_view parent_key,
                          Slots& slots) {
  if (value.is_object()) {
    for (const auto& [k, v] : value.items()) collect_slots(v, at / k, k, key, slots);
  } else if (value.is_array()) {
    for (std::size_t i = 0; i < value.size(); ++i) collect_slots(value[i], at / i, "", key, slots);
  } else if (value.is_number()) {
    const bool in_index_list = key.empty() ? is_index_list_key(parent_key) : parent_key == "attributes";
    if (value.is_number_integer() && (is_index_key(key) || in_index_list))
      slots.indices.push_back(at);
    else if (is_range_key(key))
      slots.ranges.push_back(at);
    else if (!is_enum_key(key) && !(key.empty() && is_enum_key(parent_key)))
      slots.numbers.push_back(at);
  }
}

inline Slots slots_of(const Json& document) {
  Slots slots;
  collect_slots(document, Pointer(), "", "", slots);
  return slots;
}

// One document edit per (slot, value) pair, sampled to at most `limit`.
inline std::vector<Mutant> edit_slots(const Fixture& fixture, Rng& rng, const std::vector<Pointer>& slots,
                                      const std::function<std::vector<Json>(const Json&)>& values,
                                      std::size_t limit, const char* label) {
  std::vector<std::pair<Pointer, Json>> edits;
  for (const auto& slot : slots)
    for (auto& v : values(fixture.json.at(slot))) edits.emplace_back(slot, std::move(v));
  std::vector<Mutant> out;
  for (const auto& [slot, value] : rng.sample(edits, limit)) {
    Json document = fixture.json;
    document.at(slot) = value;
    out.push_back({std::string(label) + " " + slot.to_string() + " = " + value.dump(), fixture.with_json(document)});
  }
  return out;
}

// ---- byte-level families ----

inline std::vector<Mutant> bit_flips(const Fixture& fixture, Rng& rng) {
  // Most flips land in the header and the document, where they change
  // structure; the rest anywhere (vertex data, images, base64 text).
  const std::size_t head =
      fixture.is_glb() ? GLB_HEADER_SIZE + CHUNK_HEADER_SIZE + fixture.container->chunks[0].data.size()
                       : fixture.bytes.size();
  std::vector<Mutant> out;
  for (int m = 0; m < 30; ++m) {
    Bytes bytes = fixture.bytes;
    const std::uint64_t flips = 1 + rng.below(8);
    std::string what = "flip bits";
    for (std::uint64_t f = 0; f < flips; ++f) {
      const std::size_t at = rng.below(4) != 0 ? rng.below(head) : rng.below(bytes.size());
      const int bit = static_cast<int>(rng.below(8));
      bytes[at] ^= static_cast<std::uint8_t>(1u << bit);
      what += " " + std::to_string(at) + ":" + std::to_string(bit);
    }
    out.push_back({what, std::move(bytes)});
  }
  return out;
}

inline std::vector<Mutant> truncations(const Fixture& fixture, Rng& rng) {
  std::set<std::size_t> cuts = {0, 1, fixture.bytes.size() - 1};
  if (fixture.is_glb()) {
    // Every boundary of the header and of each chunk's length, type and data,
    // and one byte either side of it.
    std::vector<std::size_t> edges = {4, 8, GLB_HEADER_SIZE};
    for (std::size_t c = 0; c < fixture.container->chunks.size(); ++c) {
      const std::size_t at = fixture.container->chunk_offset(c);
      edges.insert(edges.end(), {at, at + 4, at + CHUNK_HEADER_SIZE,
                                 at + CHUNK_HEADER_SIZE + fixture.container->chunks[c].data.size()});
    }
    for (std::size_t e : edges)
      for (std::size_t d : {e - 1, e, e + 1})
        if (d < fixture.bytes.size()) cuts.insert(d);
  }
  for (int i = 0; i < 8; ++i) cuts.insert(rng.below(fixture.bytes.size()));
  std::vector<Mutant> out;
  for (std::size_t cut : cuts)
    out.push_back({"truncate at " + std::to_string(cut),
                   Bytes(fixture.bytes.begin(), fixture.bytes.begin() + static_cast<std::ptrdiff_t>(cut))});
  return out;
}

// Values for a 32-bit length field that held `length` in a file of `total` bytes.
inline std::vector<std::uint32_t> length_values(std::uint32_t length, std::uint32_t total) {
  return {0,           1,           3,          length - 4,  length - 1, length + 1, length + 4,
          length * 2u, total,       total + 1,  0x7fffffff,  0x80000000, 0xfffffff8, 0xffffffff};
}

inline std::vector<Mutant> set_u32(const Fixture& fixture, std::size_t at, const std::vector<std::uint32_t>& values,
                                   const std::string& field) {
  std::vector<Mutant> out;
  for (std::uint32_t v : values) {
    Bytes bytes = fixture.bytes;
    write_u32(bytes, at, v);
    out.push_back({field + " = " + std::to_string(v), std::move(bytes)});
  }
  return out;
}

// The header's total length, the magic and version, and the binary chunk's
// length and type.
inline std::vector<Mutant> chunk_lengths(const Fixture& fixture, Rng&) {
  if (!fixture.is_glb()) return {};
  const auto total = static_cast<std::uint32_t>(fixture.bytes.size());
  std::vector<Mutant> out = set_u32(fixture, 8, length_values(total, total), "total length");
  auto more = set_u32(fixture, 0, {0, 0x46546C66, 0x676C5446}, "magic");
  out.insert(out.end(), more.begin(), more.end());
  more = set_u32(fixture, 4, {0, 1, 3, 0xffffffff}, "version");
  out.insert(out.end(), more.begin(), more.end());
  for (std::size_t c = 1; c < fixture.container->chunks.size(); ++c) {
    const std::size_t at = fixture.container->chunk_offset(c);
    const auto length = static_cast<std::uint32_t>(fixture.container->chunks[c].data.size());
    more = set_u32(fixture, at, length_values(length, total), "chunk " + std::to_string(c) + " length");
    out.insert(out.end(), more.begin(), more.end());
    more = set_u32(fixture, at + 4, {0, CHUNK_JSON, 0x004E4943}, "chunk " + std::to_string(c) + " type");
    out.insert(out.end(), more.begin(), more.end());
  }
  return out;
}

// The JSON chunk's length and type; and, for a text file, documents cut or
// padded inside.
inline std::vector<Mutant> json_lengths(const Fixture& fixture, Rng& rng) {
  std::vector<Mutant> out;
  if (fixture.is_glb()) {
    const auto total = static_cast<std::uint32_t>(fixture.bytes.size());
    const auto length = static_cast<std::uint32_t>(fixture.container->chunks[0].data.size());
    out = set_u32(fixture, GLB_HEADER_SIZE, length_values(length, total), "json length");
    for (int i = 0; i < 4; ++i) {
      const auto random_length = static_cast<std::uint32_t>(rng.below(length));
      auto cut = set_u32(fixture, GLB_HEADER_SIZE, {random_length}, "json length");
      out.insert(out.end(), cut.begin(), cut.end());
    }
    auto more = set_u32(fixture, GLB_HEADER_SIZE + 4, {0, CHUNK_BIN, 0x4E4F534B}, "json type");
    out.insert(out.end(), more.begin(), more.end());
    // A document that is well-formed JSON followed by bytes the chunk says
    // belong to it: trailing garbage, a NUL, a second document.
    for (std::string tail : {std::string("\0", 1), std::string("}"), std::string("{}"), std::string("\xff\xfe")}) {
      out.push_back({"json with trailing bytes", fixture.with_text(fixture.json.dump() + tail)});
    }
  } else {
    const std::string text = fixture.json.dump();
    for (int i = 0; i < 6; ++i) {
      const std::size_t cut = rng.below(text.size());
      out.push_back({"document cut at " + std::to_string(cut), fixture.with_text(text.substr(0, cut))});
    }
  }
  out.push_back({"empty document", fixture.with_text("")});
  out.push_back({"document that is not an object", fixture.with_text("[]")});
  out.push_back({"document without asset", fixture.with_text("{}")});
  return out;
}

// ---- structural families ----

inline std::vector<Mutant> bad_indices(const Fixture& fixture, Rng& rng) {
  const auto values = [](const Json& original) {
    const auto v = original.get<std::int64_t>();
    return std::vector<Json>{-1,
                             v + 1,
                             v + 100,
                             65535,
                             2147483647,
                             -2147483648ll,
                             4294967296ll,
                             9007199254740993ll,
                             std::numeric_limits<std::uint64_t>::max(),
                             Json(Fixture::raw("1e300")),
                             0.5,
                             "0",
                             nullptr,
                             Json::array(),
                             Json::object()};
  };
  auto out = edit_slots(fixture, rng, slots_of(fixture.json).indices, values, 35, "index");
  // References dropped altogether: accessors without a view, a scene without
  // nodes, a texture without a source.
  for (const auto& [list, key] : {std::pair{"accessors", "bufferView"}, std::pair{"textures", "source"},
                                  std::pair{"images", "bufferView"}, std::pair{"bufferViews", "buffer"}}) {
    if (!fixture.json.contains(list)) continue;
    for (std::size_t i = 0; i < fixture.json[list].size(); i += 1 + fixture.json[list].size() / 3) {
      Json document = fixture.json;
      document[list][i].erase(key);
      out.push_back({std::string("drop ") + list + "/" + std::to_string(i) + "/" + key, fixture.with_json(document)});
    }
  }
  return out;
}

inline std::vector<Mutant> bad_ranges(const Fixture& fixture, Rng& rng) {
  const auto values = [](const Json& original) {
    const auto v = original.get<std::int64_t>();
    return std::vector<Json>{v + 1,
                             v + 4,
                             v - 1,
                             2 * v + 1,
                             0,
                             1,
                             3,
                             256,
                             2048,
                             4096,
                             65536,
                             2147483647,
                             2147483648ll,
                             4294967295ll,
                             4294967296ll,
                             4294967300ll,
                             9007199254740992ll,
                             std::numeric_limits<std::int64_t>::max(),
                             std::numeric_limits<std::uint64_t>::max(),
                             -1,
                             -2147483648ll,
                             Json(Fixture::raw("1e300")),
                             Json(Fixture::raw("18446744073709551616")),
                             0.5,
                             "4",
                             nullptr};
  };
  auto slots = slots_of(fixture.json).ranges;
  // Ranges the file leaves out: a stride or offset added where there is none.
  Json document = fixture.json;
  std::vector<Pointer> added;
  for (const char* list : {"accessors", "bufferViews"}) {
    if (!document.contains(list)) continue;
    for (std::size_t i = 0; i < document[list].size(); ++i)
      for (const char* key : {"byteOffset", "byteStride"})
        if (!document[list][i].contains(key) && !(std::string_view(list) == "accessors" && std::string_view(key) == "byteStride"))
          added.push_back(Pointer("/" + std::string(list) + "/" + std::to_string(i) + "/" + key));
  }
  auto out = edit_slots(fixture, rng, slots, values, 40, "range");
  for (const auto& slot : rng.sample(added, 10)) {
    for (const Json& v : {Json(1), Json(4096), Json(4294967296ll)}) {
      Json edited = fixture.json;
      edited[slot] = v;
      out.push_back({"range " + slot.to_string() + " = " + v.dump(), fixture.with_json(edited)});
    }
  }
  return out;
}

inline std::vector<Mutant> huge_counts(const Fixture& fixture, Rng& rng) {
  std::vector<Mutant> out;
  const std::vector<Json> counts = {1 << 20, 268435456, 2147483647, 2147483648ll, 4294967295ll, 4294967297ll,
                                    9007199254740993ll, std::numeric_limits<std::uint64_t>::max()};
  for (const char* list : {"accessors", "buffers", "bufferViews"}) {
    if (!fixture.json.contains(list)) continue;
    const char* key = std::string_view(list) == "accessors" ? "count" : "byteLength";
    const std::size_t i = rng.below(fixture.json[list].size());
    for (const auto& count : counts) {
      Json document = fixture.json;
      document[list][i][key] = count;
      out.push_back({std::string(list) + "/" + std::to_string(i) + "/" + key + " = " + count.dump(),
                     fixture.with_json(document)});
    }
  }
  // Long lists of valid entries: many primitives, nodes and channels. Each
  // primitive uploads its whole views, so the primitives are repeated only in
  // small files: in the demo's scene file 3000 of them ask gigabytes.
  if (fixture.json.contains("meshes") && fixture.bytes.size() < (1u << 20)) {
    Json document = fixture.json;
    auto& primitives = document["meshes"][0]["primitives"];
    const Json first = primitives[0];
    for (int i = 0; i < 3000; ++i) primitives.push_back(first);
    out.push_back({"3000 more primitives", fixture.with_json(document)});
  }
  if (fixture.json.contains("scenes")) {
    Json document = fixture.json;
    for (int i = 0; i < 20000; ++i) {
      document["nodes"].push_back({{"name", "n"}});
      document["scenes"][0]["nodes"].push_back(document["nodes"].size() - 1);
    }
    out.push_back({"20000 more root nodes", fixture.with_json(document)});
  }
  if (fixture.json.contains("animations")) {
    Json document = fixture.json;
    auto& channels = document["animations"][0]["channels"];
    const Json first = channels[0];
    for (int i = 0; i < 20000; ++i) channels.push_back(first);
    out.push_back({"20000 more channels", fixture.with_json(document)});
  }
  return out;
}

inline std::vector<Mutant> non_finite(const Fixture& fixture, Rng& rng) {
  std::vector<Mutant> out;
  // Numbers JSON cannot hold as doubles or that no 32-bit float can.
  const auto values = [](const Json&) {
    return std::vector<Json>{Json(Fixture::raw("1e400")), Json(Fixture::raw("-1e400")), Json(Fixture::raw("1e39")),
                             Json(Fixture::raw("-1e39")), Json(Fixture::raw("1e-46")), Json(Fixture::raw("-0.0"))};
  };
  out = edit_slots(fixture, rng, slots_of(fixture.json).numbers, values, 25, "number");
  // Float data in the binary chunk: key times, key values, positions.
  if (fixture.is_glb() && !fixture.bin().empty() && fixture.json.contains("accessors")) {
    constexpr std::uint32_t patterns[] = {0x7fc00000u, 0x7f800000u, 0xff800000u, 0x7f800001u, 0x80000000u, 0x00000001u};
    const auto& accessors = fixture.json["accessors"];
    std::vector<std::size_t> all(accessors.size());
    for (std::size_t a = 0; a < all.size(); ++a) all[a] = a;
    // Ten accessors at most: the demo's file has dozens, each load of it is slow.
    for (const std::size_t a : rng.sample(all, 10)) {
      const auto& accessor = accessors[a];
      if (accessor.value("componentType", 0) != 5126 || !accessor.contains("bufferView")) continue;
      const auto& view = fixture.json["bufferViews"][accessor["bufferView"].get<std::size_t>()];
      if (view.value("buffer", 0) != 0 || fixture.json["buffers"][0].contains("uri")) continue;
      const std::size_t begin = view.value("byteOffset", std::size_t{0}) + accessor.value("byteOffset", std::size_t{0});
      const std::size_t end = std::min(view.value("byteOffset", std::size_t{0}) + view["byteLength"].get<std::size_t>(),
                                       fixture.bin().size());
      if (begin + 4 > end) continue;
      for (int m = 0; m < 3; ++m) {
        const std::uint32_t pattern = patterns[rng.below(std::size(patterns))];
        Bytes bin = fixture.bin();
        // Every float of the accessor's range, or a single one.
        const bool all = m == 0;
        const std::size_t one = begin + rng.below((end - begin) / 4) * 4;
        for (std::size_t at = all ? begin : one; at + 4 <= (all ? end : one + 4); at += 4) write_u32(bin, at, pattern);
        out.push_back({"accessor " + std::to_string(a) + (all ? " all floats = " : " one float = ") +
                           std::to_string(pattern),
                       fixture.with_bin(std::move(bin))});
      }
    }
  }
  return out;
}

// A chain of `depth` new nodes under the first root, the last carrying the
// file's first mesh and camera, so that loading, updating and drawing all walk
// the whole chain.
inline Json with_chain(const Json& original, std::size_t depth) {
  Json document = original;
  if (!document.contains("nodes")) document["nodes"] = Json::array();
  if (!document.contains("scenes")) document["scenes"] = Json::array({Json::object()});
  const std::size_t first = document["nodes"].size();
  for (std::size_t i = 0; i < depth; ++i) {
    Json node = {{"name", "link"}, {"translation", {0.0, 1.0, 0.0}}};
    if (i + 1 < depth) node["children"] = {first + i + 1};
    document["nodes"].push_back(std::move(node));
  }
  auto& last = document["nodes"].back();
  if (original.contains("meshes")) last["mesh"] = 0;
  if (original.contains("cameras")) last["camera"] = 0;
  document["scenes"][0]["nodes"].push_back(first);
  return document;
}

// Nested arrays `depth` levels deep, as raw JSON text.
inline std::string nested_arrays(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

inline std::vector<Mutant> node_chains(const Fixture& fixture, Rng&) {
  std::vector<Mutant> out;
  for (std::size_t depth : {64u, 255u, 256u, 257u, 5000u, 100000u})
    out.push_back({"node chain of " + std::to_string(depth), fixture.with_json(with_chain(fixture.json, depth))});
  // Deep nesting in free-form JSON: a node's extras and the asset's.
  for (std::size_t depth : {1000u, 100000u}) {
    if (fixture.json.contains("nodes")) {
      Json document = fixture.json;
      document["nodes"][0]["extras"] = Fixture::raw(nested_arrays(depth));
      out.push_back({"node extras nested " + std::to_string(depth), fixture.with_json(document)});
    }
    Json document = fixture.json;
    document["asset"]["extras"] = Fixture::raw(nested_arrays(depth));
    out.push_back({"asset extras nested " + std::to_string(depth), fixture.with_json(document)});
  }
  return out;
}

inline std::vector<Mutant> node_cycles(const Fixture& fixture, Rng&) {
  std::vector<Mutant> out;
  if (!fixture.json.contains("nodes") || !fixture.json.contains("scenes")) return out;
  const std::size_t n = fixture.json["nodes"].size();
  const std::size_t root = fixture.json["scenes"][0]["nodes"][0].get<std::size_t>();
  const auto add_child = [](Json& document, std::size_t parent, std::size_t child) {
    document["nodes"][parent]["children"].push_back(child);
  };
  {
    Json document = fixture.json;
    add_child(document, root, root);
    out.push_back({"root is its own child", fixture.with_json(document)});
  }
  for (std::size_t leaf = 0; leaf < n; ++leaf) {
    if (leaf == root || fixture.json["nodes"][leaf].contains("children")) continue;
    Json document = fixture.json;
    add_child(document, leaf, root);
    out.push_back({"leaf " + std::to_string(leaf) + " has the root as child", fixture.with_json(document)});
    break;
  }
  {
    // Two new nodes that are each other's child, under the root.
    Json document = fixture.json;
    document["nodes"].push_back({{"children", {n + 1}}});
    document["nodes"].push_back({{"children", {n}}});
    add_child(document, root, n);
    out.push_back({"two-node cycle under the root", fixture.with_json(document)});
  }
  {
    Json document = fixture.json;
    add_child(document, root, n);
    document["nodes"].push_back({{"name", "shared"}});
    document["scenes"][0]["nodes"].push_back(n);
    out.push_back({"node both a root and a child", fixture.with_json(document)});
  }
  {
    Json document = fixture.json;
    document["scenes"][0]["nodes"].push_back(root);
    out.push_back({"root listed twice", fixture.with_json(document)});
  }
  {
    // Diamonds 48 levels deep: a walk that does not notice shared children
    // visits 2^48 paths.
    Json document = fixture.json;
    const std::size_t first = n;
    for (std::size_t level = 0; level < 48; ++level) {
      const std::size_t a = first + 2 * level, next = a + 2;
      Json children = level + 1 < 48 ? Json{next, next + 1} : Json::array();
      document["nodes"].push_back({{"children", children}});
      document["nodes"].push_back({{"children", children}});
    }
    add_child(document, root, first);
    out.push_back({"diamond lattice 48 levels deep", fixture.with_json(document)});
  }
  {
    Json document = fixture.json;
    document["scenes"].push_back(document["scenes"][0]);
    out.push_back({"second scene sharing the first scene's roots", fixture.with_json(document)});
  }
  {
    Json document = fixture.json;
    for (int i = 0; i < 1000; ++i) add_child(document, root, n);
    document["nodes"].push_back({{"name", "many"}});
    out.push_back({"one child listed 1000 times", fixture.with_json(document)});
  }
  return out;
}

struct Family {
  const char* name;
  std::vector<Mutant> (*make)(const Fixture&, Rng&);
};

inline const std::vector<Family>& families() {
  static const std::vector<Family> list = {
      {"bit_flips", bit_flips},       {"truncations", truncations},   {"chunk_lengths", chunk_lengths},
      {"json_lengths", json_lengths}, {"bad_indices", bad_indices},   {"bad_ranges", bad_ranges},
      {"huge_counts", huge_counts},   {"non_finite", non_finite},     {"node_chains", node_chains},
      {"node_cycles", node_cycles},
  };
  return list;
}

}  // namespace veltrane::testing::hostile

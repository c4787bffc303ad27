#pragma once

// A valid scene file to mutate: its bytes, its GLB container when it is one,
// and its JSON document. Mutations of the document are written back into the
// same kind of file.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "hostile/glb.hpp"

namespace veltrane::testing::hostile {

struct Fixture {
  std::string name;  // file name, which also says .glb or .gltf
  Bytes bytes;
  std::optional<Glb> container;  // GLB files only
  nlohmann::json json;

  bool is_glb() const { return container.has_value(); }

  static Fixture read(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("the fixture " + path.string() + " is missing or unreadable");
    Fixture f{path.filename().string(), Bytes(std::istreambuf_iterator<char>(in), {}), std::nullopt, {}};
    if (path.extension() == ".glb") {
      f.container = Glb::parse(f.bytes);
      if (!f.container) throw std::runtime_error("not a GLB file: " + path.string());
      const auto& text = f.container->chunks[0].data;
      f.json = nlohmann::json::parse(text.begin(), text.end());
    } else {
      f.json = nlohmann::json::parse(f.bytes.begin(), f.bytes.end());
    }
    return f;
  }

  // The binary chunk of a GLB file (empty when there is none).
  const Bytes& bin() const {
    static const Bytes none;
    if (!container || container->chunks.size() < 2) return none;
    return container->chunks[1].data;
  }

  // The file with this JSON text in place of the document.
  Bytes with_text(const std::string& text) const {
    if (!container) return Bytes(text.begin(), text.end());
    Glb glb = *container;
    glb.chunks[0].data.assign(text.begin(), text.end());
    return glb.write();
  }

  // The file with the document replaced. Strings of the form RAW(text) are
  // written as the bare text, so that numbers JSON values cannot hold (1e400,
  // integers beyond 64 bits) and deep nesting reach the reader verbatim.
  Bytes with_json(const nlohmann::json& document) const { return with_text(raw_tokens(document.dump())); }

  Bytes with_bin(Bytes bin) const {
    Glb glb = *container;
    glb.chunks.at(1).data = std::move(bin);
    return glb.write();
  }

  // Text without quotes or backslashes.
  static std::string raw(const std::string& text) { return "RAW(" + text + ")RAW"; }

 private:
  static constexpr const char* RAW_OPEN = "\"RAW(";
  static constexpr const char* RAW_CLOSE = ")RAW\"";
  static std::string raw_tokens(std::string text) {
    const std::string open = RAW_OPEN, close = RAW_CLOSE;
    std::string out;
    std::size_t from = 0;
    for (std::size_t at = text.find(open); at != std::string::npos; at = text.find(open, from)) {
      const std::size_t end = text.find(close, at);
      out.append(text, from, at - from);
      out.append(text, at + open.size(), end - at - open.size());
      from = end + close.size();
    }
    out.append(text, from, std::string::npos);
    return out;
  }
};

}  // namespace veltrane::testing::hostile

#include "gltf/folder_files.hpp"

#include <fmt/format.h>

#include <string_view>
#include <vector>

#include "gltf/regular_file.hpp"

namespace veltrane::gltf {
namespace {

// What the reader puts before a name it looks for in `folder`.
std::string joined_prefix(const std::string& folder) {
  return folder.empty() || folder.back() == '/' ? folder : folder + '/';
}

// Every name is looked for in the scene's folder first, and it is said to be
// there, so that reading it tells why it cannot be read; the reader's second
// search, in the working directory, is never reached.
bool exists(const std::string&, void*) { return true; }

std::string unexpanded(const std::string& path, void*) { return path; }

bool read_in_folder(std::vector<unsigned char>* out, std::string* error, const std::string& joined, void* files) {
  const std::string& folder = static_cast<const FolderFiles*>(files)->folder();
  const std::string prefix = joined_prefix(folder);
  auto refuse = [&](const std::string& reason) {
    if (error != nullptr) *error += reason;
    return false;
  };
  if (joined.compare(0, prefix.size(), prefix) != 0)
    return refuse(fmt::format("{} is not in the folder of the scene file", joined));
  const auto path = path_in_folder(folder, joined.substr(prefix.size()));
  if (!path) return refuse(path.error().innermost());
  auto bytes = read_regular_file(*path);
  if (!bytes) return refuse(bytes.error().innermost());
  *out = std::move(*bytes);
  return true;
}

}  // namespace

std::string folder_of(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return {};
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

Result<std::string> path_in_folder(const std::string& folder, const std::string& uri) {
  if (!uri.empty() && uri.front() == '/')
    return fail(fmt::format("{} is an absolute path, outside the folder of the scene file", uri));
  std::vector<std::string_view> segments;
  const std::string_view rest(uri);
  for (std::size_t start = 0; start <= rest.size();) {
    const auto end = std::min(rest.find('/', start), rest.size());
    const auto segment = rest.substr(start, end - start);
    if (segment == "..") {
      if (segments.empty()) return fail(fmt::format("{} leaves the folder of the scene file", uri));
      segments.pop_back();
    } else if (!segment.empty() && segment != ".") {
      segments.push_back(segment);
    }
    start = end + 1;
  }
  if (folder.empty() && segments.empty()) return std::string(".");
  std::string path = joined_prefix(folder);
  for (std::size_t i = 0; i < segments.size(); ++i) {
    if (i > 0) path += '/';
    path += segments[i];
  }
  return path;
}

tinygltf::FsCallbacks FolderFiles::callbacks() const {
  return tinygltf::FsCallbacks{
      .FileExists = exists,
      .ExpandFilePath = unexpanded,
      .ReadWholeFile = read_in_folder,
      .WriteWholeFile = nullptr,
      .user_data = const_cast<FolderFiles*>(this),
  };
}

}  // namespace veltrane::gltf

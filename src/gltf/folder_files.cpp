#include "gltf/folder_files.hpp"

#include <fmt/format.h>

#include <algorithm>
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

// Appends the segments of `path` to `segments`, resolving `.` and `..` by
// name; a `..` with no name before it to take away stays.
void resolve_into(std::vector<std::string_view>& segments, std::string_view path) {
  for (std::size_t start = 0; start <= path.size();) {
    const auto end = std::min(path.find('/', start), path.size());
    const auto segment = path.substr(start, end - start);
    if (segment == "..") {
      if (!segments.empty() && segments.back() != "..")
        segments.pop_back();
      else
        segments.push_back(segment);
    } else if (!segment.empty() && segment != ".") {
      segments.push_back(segment);
    }
    start = end + 1;
  }
}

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
  std::vector<std::string_view> base;
  resolve_into(base, folder);
  auto target = base;
  resolve_into(target, uri);
  // Past the folder's own segments, a `..` that stays is one above the folder.
  const bool inside = target.size() >= base.size() && std::equal(base.begin(), base.end(), target.begin()) &&
                      std::find(target.begin() + static_cast<long>(base.size()), target.end(), "..") == target.end();
  if (!inside) return fail(fmt::format("{} leaves the folder of the scene file", uri));
  if (folder.empty() && target.empty()) return std::string(".");
  std::string path = joined_prefix(folder);
  for (std::size_t i = base.size(); i < target.size(); ++i) {
    if (i > base.size()) path += '/';
    path += target[i];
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

#pragma once

// The files a glTF document names besides itself (external buffers and
// images) are outside input: a name may climb out of the scene's folder or
// point anywhere the process may read. They are read only from inside the
// folder of the scene file, and only as regular files.

#include <string>

#include <tiny_gltf.h>

#include "core/error.hpp"

namespace veltrane::gltf {

// The folder of the file at `path`, as the reader joins names to it: empty for
// a name without a folder (the working directory).
std::string folder_of(const std::string& path);

// The path of the file that `uri` (percent-decoded) names in `folder`, with
// `.` and `..` resolved; refused, with a reason that names it, when the uri is
// absolute or leaves the folder.
Result<std::string> path_in_folder(const std::string& folder, const std::string& uri);

// The reader's file access for a document in `folder`: it expands nothing,
// never looks in the working directory, refuses names outside the folder
// before opening anything and reads the others as regular files. The reader
// joins every name to the folder it is given, which must be this folder.
class FolderFiles {
 public:
  explicit FolderFiles(std::string folder) : folder_(std::move(folder)) {}
  FolderFiles(const FolderFiles&) = delete;
  FolderFiles& operator=(const FolderFiles&) = delete;

  const std::string& folder() const { return folder_; }
  // Callbacks that refer to this object, which must outlive their use.
  tinygltf::FsCallbacks callbacks() const;

 private:
  std::string folder_;
};

}  // namespace veltrane::gltf

/*
 * Hands out per-process temporary paths and registers each with a gtest listener that removes all
 * registered paths, recursively, when each test ends. The listener is appended during static
 * initialisation, so paths asked for before any test runs are removed at the end of the first
 * test.
 */
#include "support/temp_file.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <mutex>
#include <vector>

namespace veltrane::testing {
namespace {

class TempPathRemover final : public ::testing::EmptyTestEventListener {
 public:
  void add(std::filesystem::path path) {
    // The lock guards the list against adds and removals from different threads.
    const std::lock_guard lock(mutex_);
    paths_.push_back(std::move(path));
  }

 private:
  void OnTestEnd(const ::testing::TestInfo&) override {
    const std::lock_guard lock(mutex_);
    for (const auto& path : paths_) {
      // A path that is already gone or cannot be removed is skipped silently, and the list is
      // emptied regardless.
      std::error_code ignored;
      std::filesystem::remove_all(path, ignored);
    }
    paths_.clear();
  }

  std::mutex mutex_;
  std::vector<std::filesystem::path> paths_;
};

// Installed before the tests run; gtest owns it from then on.
TempPathRemover& remover() {
  static TempPathRemover* const installed = [] {
    auto* listener = new TempPathRemover;
    ::testing::UnitTest::GetInstance()->listeners().Append(listener);
    return listener;
  }();
  return *installed;
}
// Forces the listener's creation when the program starts, before the tests run.
[[maybe_unused]] const bool remover_installed = (remover(), true);

}  // namespace

std::filesystem::path test_temp_path(const std::string& name) {
  // The process id keeps a parent and its child run apart: pid 4242 and name "a.glb" give
  // "<temp>/4242_a.glb".
  auto path = std::filesystem::temp_directory_path() / (std::to_string(::getpid()) + "_" + name);
  remover().add(path);
  return path;
}

std::set<std::string> folder_entries(const std::filesystem::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

}  // namespace veltrane::testing

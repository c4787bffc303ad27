#pragma once

// Loads one scene file the way the program does and says how it ended: the
// shared core of the load_check harness and the fuzz target.

#include <memory>
#include <string>

namespace veltrane::tools {

enum class CheckOutcome { Loaded, ImportFailed, FatalStop };

struct CheckResult {
  CheckOutcome outcome;
  std::string detail;  // the stop's message; empty otherwise
};

// Imports files with the scene manager, then runs what the program runs on a
// loaded scene: a few fixed-step updates of every scene and one draw of the
// current scene through the geometry program. A fatal stop anywhere ends the
// check with its message.
class SceneChecker {
 public:
  // With `draw`, builds the geometry program and draws the built-in cube with
  // it once, so that the driver's shader variants exist before any file uses
  // them. Ends the process with status 2 when the program does not build:
  // that is no fault of a file.
  explicit SceneChecker(bool draw);
  ~SceneChecker();
  SceneChecker(const SceneChecker&) = delete;
  SceneChecker& operator=(const SceneChecker&) = delete;

  // The file's textures are all gone when it returns, and the texture units
  // they took are free again.
  CheckResult check(const std::string& path);

 private:
  CheckResult load_and_draw(const std::string& path);

  struct DrawKit;
  std::unique_ptr<DrawKit> draw_kit_;
};

// 0 for a loaded file, 1 for a failed import or a fatal stop.
int exit_status(const CheckResult& result);

// "load_check: loaded", "load_check: import failed" or
// "load_check: fatal stop: <message>": the line the mutation suite reads.
std::string outcome_line(const CheckResult& result);

}  // namespace veltrane::tools

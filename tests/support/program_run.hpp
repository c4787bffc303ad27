#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace veltrane::testing {

// The real program started as a user would: in its own process, on the test's
// X display, with its output captured. Keys reach the window through xdotool.
class ProgramRun {
 public:
  // Starts `executable` in `working_dir` with extra "NAME=value" settings
  // and these command-line arguments.
  ProgramRun(const std::filesystem::path& executable, const std::filesystem::path& working_dir,
             const std::vector<std::string>& env = {}, const std::vector<std::string>& arguments = {});
  ~ProgramRun();
  ProgramRun(const ProgramRun&) = delete;
  ProgramRun& operator=(const ProgramRun&) = delete;

  // Waits until the standard output holds `text` (true) or the time runs out.
  bool wait_for_output(const std::string& text, std::chrono::seconds timeout);
  // Sends a key press and release ("Escape", "F11") to the program's window.
  bool send_key(const std::string& key);
  // Whether the process has not ended yet.
  bool running();
  // Waits for the process to end; its exit status, or none after the timeout
  // (the process is then killed).
  std::optional<int> wait(std::chrono::seconds timeout);

  std::string out() const;
  std::string err() const;

 private:
  int pid_ = -1;
  std::filesystem::path out_path_;
  std::filesystem::path err_path_;
  std::optional<int> status_;
  std::string display_prefix_;  // "DISPLAY=:N " for the X tools, when given
};

// The settings that run the program on `display` ("DISPLAY=:N", or
// "DISPLAY=" for none). Its Mesa settings are the test's own, which it
// inherits: llvmpipe's version overrides (scripts/gl-env.sh) or the driver
// that the zink run chooses, so that it draws with the OpenGL the test run
// asks for.
std::vector<std::string> software_gl(const std::string& display_setting);

// Path of the program under test (set by the build).
std::filesystem::path program_path();
// Folder of the generated run-time assets (holds res/models/final/final.glb).
std::filesystem::path asset_root();

// A test that runs itself again in a child process starts this executable
// with these settings: only the current test runs, and `setting`=1 tells it
// that it is the child.
std::filesystem::path test_executable();
std::vector<std::string> current_test_alone(const std::string& setting);

}  // namespace veltrane::testing

namespace veltrane::testing {

// A private X server (Xvfb) with a screen of the given size, for runs that
// need their own display (full-screen sizes, keys sent to the window).
class XServer {
 public:
  XServer(int width, int height);
  ~XServer();
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;
  // "DISPLAY=:N", ready to hand to ProgramRun.
  std::string display_setting() const { return "DISPLAY=" + display_; }
  const std::string& display() const { return display_; }

 private:
  int pid_ = -1;
  std::string display_;
};

// A window manager on an X server, as on a desktop: Debian's openbox with its
// own default settings. It carries out a window's changes of size and place
// itself, after the request (leaving full screen, say), where a bare X server
// carries them out at once.
class WindowManager {
 public:
  // Returns once the manager has announced itself on the screen (what GLFW
  // looks for when it starts), or after 30 s; ready() tells which.
  explicit WindowManager(const XServer& x);

  bool ready() const { return ready_; }
  // What its last start wrote to its output streams.
  std::string output() const;
  // Closes the window of that title as the manager's close button does.
  bool close_window(const std::string& title);

 private:
  std::string display_;
  std::filesystem::path home_;
  std::optional<ProgramRun> run_;
  bool ready_ = false;
};

}  // namespace veltrane::testing

#include "support/program_run.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "support/temp_file.hpp"

namespace veltrane::testing {

namespace {

std::string slurp(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The X tools run without the sanitizer runtime that a sanitizer build
// preloads for the driver.
int run_command(const std::string& command) {
  return std::system(("env -u LD_PRELOAD " + command).c_str());
}

}  // namespace

std::filesystem::path program_path() { return VELTRANE_PROGRAM_PATH; }
std::filesystem::path asset_root() { return VELTRANE_ASSET_ROOT; }

std::filesystem::path test_executable() { return std::filesystem::read_symlink("/proc/self/exe"); }

std::vector<std::string> current_test_alone(const std::string& setting) {
  const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
  return {std::string("GTEST_FILTER=") + test->test_suite_name() + "." + test->name(), setting + "=1"};
}

ProgramRun::ProgramRun(const std::filesystem::path& executable,
                       const std::filesystem::path& working_dir,
                       const std::vector<std::string>& env,
                       const std::vector<std::string>& arguments) {
  const auto stem = std::filesystem::temp_directory_path() /
                    ("veltrane-run-" + std::to_string(::getpid()) + "-" +
                     std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
  for (const auto& setting : env)
    if (setting.rfind("DISPLAY=", 0) == 0) display_prefix_ = setting + " ";
  out_path_ = stem.string() + ".out";
  err_path_ = stem.string() + ".err";
  std::vector<char*> argv{const_cast<char*>(executable.c_str())};
  for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  pid_ = ::fork();
  if (pid_ == 0) {
    ::setpgid(0, 0);
    const int out = ::open(out_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = ::open(err_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(out, 1);
    ::dup2(err, 2);
    if (::chdir(working_dir.c_str()) != 0) ::_exit(127);
    for (const auto& setting : env) ::putenv(const_cast<char*>(setting.c_str()));
    ::execv(executable.c_str(), argv.data());
    ::_exit(127);
  }
  // The parent sets the group too, so that it exists when this constructor
  // returns, before the child is scheduled: a run ended right away still ends
  // its whole group. Once the child has run exec, the call fails with EACCES,
  // and the child's own call has made the group.
  if (pid_ > 0) ::setpgid(pid_, pid_);
}

ProgramRun::~ProgramRun() {
  if (pid_ > 0 && !status_) {
    ::kill(-pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  std::error_code ignored;
  std::filesystem::remove(out_path_, ignored);
  std::filesystem::remove(err_path_, ignored);
}

bool ProgramRun::wait_for_output(const std::string& text, std::chrono::seconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    if (out().find(text) != std::string::npos) return true;
    if (!running()) return out().find(text) != std::string::npos;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

bool ProgramRun::send_key(const std::string& key) {
  // The window may not be mapped yet right after start-up: try for a while.
  for (int attempt = 0; attempt < 10; ++attempt) {
    if (run_command(display_prefix_ + "xdotool search --limit 1 --name '^Veltrane$' "
                    "windowfocus --sync key " + key + " >/dev/null 2>&1") == 0)
      return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  // Focus stays where the last successful focus put it (there is no window
  // manager): send the key to whatever holds it.
  return run_command(display_prefix_ + "xdotool key " + key + " >/dev/null 2>&1") == 0;
}

bool ProgramRun::running() {
  int status = 0;
  if (pid_ > 0 && !status_ && ::waitpid(pid_, &status, WNOHANG) == pid_)
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return pid_ > 0 && !status_;
}

std::optional<int> ProgramRun::wait(std::chrono::seconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline && running())
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  // Without a process (it never started, or an earlier wait ended it) there
  // is nothing to end, and -pid_ would name process 1.
  if (!status_ && pid_ > 0) {
    ::kill(-pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  return status_;
}

std::vector<std::string> software_gl(const std::string& display_setting) {
  return {"MALLOC_TOP_PAD_=268435456", display_setting};
}

std::string ProgramRun::out() const { return slurp(out_path_); }
std::string ProgramRun::err() const { return slurp(err_path_); }

}  // namespace veltrane::testing

namespace veltrane::testing {

XServer::XServer(int width, int height) {
  int fds[2];
  if (::pipe(fds) != 0) return;
  pid_ = ::fork();
  if (pid_ == 0) {
    ::close(fds[0]);
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    const std::string fd = std::to_string(fds[1]);
    ::unsetenv("LD_PRELOAD");
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 2);
    ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten",
             "tcp", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(fds[1]);
  std::string number;
  char c;
  while (::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  ::close(fds[0]);
  display_ = ":" + number;
}

XServer::~XServer() {
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
  }
}

WindowManager::WindowManager(const XServer& x)
    : display_(x.display()), home_(test_temp_path("window-manager")) {
  // Its settings and cache folders are the test's, so a developer's own
  // openbox settings do not apply and nothing is written to their home. It
  // runs without the sanitizer runtime that a sanitizer build preloads.
  std::filesystem::create_directories(home_);
  const std::vector<std::string> settings{"DISPLAY=" + display_, "XDG_CONFIG_HOME=" + home_.string(),
                                          "XDG_CACHE_HOME=" + home_.string()};
  const std::vector<std::string> arguments{"-u", "LD_PRELOAD", "openbox", "--sm-disable"};
  // GLFW asks for full screen through the manager only when the screen lists
  // the manager's full-screen state.
  const std::string announced = "DISPLAY=" + display_ +
                                " sh -c 'wmctrl -m && xprop -root _NET_SUPPORTED | "
                                "grep -q _NET_WM_STATE_FULLSCREEN' >/dev/null 2>&1";
  // Now and then openbox could not open a display that had just started,
  // while other X servers started and stopped beside it: it is started again,
  // five times at most.
  int starts = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < deadline) {
    if (!run_ || !run_->running()) {
      if (++starts > 5) return;
      run_.emplace("/usr/bin/env", home_, settings, arguments);
    }
    if (run_command(announced) == 0) {
      ready_ = true;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

std::string WindowManager::output() const { return run_ ? run_->out() + run_->err() : std::string(); }

bool WindowManager::close_window(const std::string& title) {
  return run_command("DISPLAY=" + display_ + " wmctrl -F -c '" + title + "' >/dev/null 2>&1") == 0;
}

}  // namespace veltrane::testing

#pragma once

// Watching what a load does to the files a scene names: whether it opens or
// reads one, and whether it waits on a FIFO.

#include <fcntl.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace veltrane::testing {

// Notes whether the file at a path (a link's target) is opened or read while
// the watch lives.
class AccessWatch {
 public:
  explicit AccessWatch(const std::filesystem::path& path) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    if (fd_ < 0 || inotify_add_watch(fd_, path.c_str(), IN_OPEN | IN_ACCESS) < 0)
      throw std::runtime_error("cannot watch " + path.string());
  }
  ~AccessWatch() { ::close(fd_); }
  AccessWatch(const AccessWatch&) = delete;
  AccessWatch& operator=(const AccessWatch&) = delete;

  bool opened() {
    drain();
    return opened_;
  }
  bool read() {
    drain();
    return read_;
  }

 private:
  void drain() {
    alignas(inotify_event) char buffer[4096];
    for (ssize_t n; (n = ::read(fd_, buffer, sizeof buffer)) > 0;) {
      for (ssize_t at = 0; at < n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        opened_ = opened_ || (event->mask & IN_OPEN) != 0;
        read_ = read_ || (event->mask & IN_ACCESS) != 0;
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
  }

  int fd_;
  bool opened_ = false;
  bool read_ = false;
};

// Keeps a load that waits on a FIFO from hanging the test: after `patience`,
// it opens the FIFO for reading and writing, which never blocks, and closes it
// again, over and over, so that a reader waiting for a writer goes on and
// reads the end of the file. `had_to_release()` tells whether it came to that.
class FifoRelease {
 public:
  FifoRelease(std::filesystem::path fifo, std::chrono::milliseconds patience)
      : fifo_(std::move(fifo)), thread_([this, patience] { run(patience); }) {}
  ~FifoRelease() {
    {
      const std::lock_guard lock(mutex_);
      done_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }
  FifoRelease(const FifoRelease&) = delete;
  FifoRelease& operator=(const FifoRelease&) = delete;

  bool had_to_release() const { return released_; }

 private:
  void run(std::chrono::milliseconds patience) {
    std::unique_lock lock(mutex_);
    if (wake_.wait_for(lock, patience, [this] { return done_; })) return;
    released_ = true;
    do {
      const int fd = ::open(fifo_.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
      if (fd >= 0) ::close(fd);
    } while (!wake_.wait_for(lock, std::chrono::milliseconds(50), [this] { return done_; }));
  }

  std::filesystem::path fifo_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool done_ = false;
  std::atomic<bool> released_ = false;
  std::thread thread_;
};

}  // namespace veltrane::testing

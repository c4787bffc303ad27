/*
 * Reads a whole file through a POSIX descriptor. It opens without blocking, then checks with fstat
 * on that same descriptor that the file is regular and under MAX_FILE_BYTES, and reads exactly
 * that many bytes. Descriptor closes the file on every return, and reason formats errno straight
 * after the call that failed.
 */
#include "gltf/regular_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

#include <cerrno>
#include <cstring>

namespace veltrane::gltf {
namespace {

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// Reads errno, so it must run before any other call can change it, as each caller's does.
std::string reason(const std::string& path, const char* what) {
  return fmt::format("{} {}: {}", path, what, std::strerror(errno));
}

}  // namespace

Result<std::vector<unsigned char>> read_regular_file(const std::string& path) {
  // Without O_NONBLOCK, opening a FIFO waits for a writer; O_NOCTTY keeps a
  // terminal from becoming the program's.
  const Descriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (file.get() < 0) return fail(reason(path, "cannot be opened"));
  struct stat status {};
  if (::fstat(file.get(), &status) != 0) return fail(reason(path, "cannot be examined"));
  // Checking the open descriptor, not the path, means the file checked is the file read even if
  // the path is replaced meanwhile.
  if (!S_ISREG(status.st_mode)) return fail(fmt::format("{} is not a regular file", path));
  const auto size = static_cast<std::uint64_t>(status.st_size);
  if (size > MAX_FILE_BYTES) return fail(fmt::format("{} is 2 GiB or larger", path));

  std::vector<unsigned char> bytes(size);
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::read(file.get(), bytes.data() + done, bytes.size() - done);
    // A read interrupted by a signal is retried, not failed.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail(reason(path, "could not be read"));
    // A file that shrank after fstat is refused rather than returned short: "x ended after 100 of
    // its 200 bytes".
    if (n == 0) return fail(fmt::format("{} ended after {} of its {} bytes", path, done, size));
    done += static_cast<std::size_t>(n);
  }
  return bytes;
}

}  // namespace veltrane::gltf

#pragma once

#include <utility>
#include <vector>

namespace veltrane::testing {

// A move-only owner of one numbered object, which it writes to `released`
// when it lets go of it; a moved-from one owns nothing. Writing allocates
// nothing while `released` has room.
class Owner {
 public:
  Owner(int id, std::vector<int>& released) : id_(id), released_(&released) {}
  Owner(Owner&& other) noexcept : id_(std::exchange(other.id_, 0)), released_(other.released_) {}
  Owner& operator=(Owner&&) = delete;
  ~Owner() {
    if (id_ != 0) released_->push_back(id_);
  }

 private:
  int id_;
  std::vector<int>* released_;
};

}  // namespace veltrane::testing

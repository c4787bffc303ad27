/*
 * Keeps one generator per thread, seeded once on that thread's first call.
 */
#include "core/random.hpp"

namespace veltrane {

std::mt19937& thread_generator() {
  thread_local std::mt19937 generator{std::random_device{}()};
  return generator;
}

}  // namespace veltrane

/*
 * Replaces the global operator new so that each heap allocation adds one to one of two counters.
 * Allocations made while enter_driver has been called more times than leave_driver count as the
 * driver's, and all others as the program's. While tracing is on, each program allocation also
 * prints its call stack.
 */
#include "support/allocations.hpp"

#include <execinfo.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace veltrane::bench {

namespace {

std::atomic<long> program_made{0};
std::atomic<long> driver_made{0};
std::atomic<int> inside_driver{0};
std::atomic<bool> tracing{false};

void count_allocation() {
  // The flag is a depth, so with nested enter/leave pairs allocations stay the driver's until the
  // outermost leave_driver.
  if (inside_driver.load(std::memory_order_relaxed) > 0) {
    driver_made.fetch_add(1, std::memory_order_relaxed);
    return;
  }
  program_made.fetch_add(1, std::memory_order_relaxed);
  if (tracing.load(std::memory_order_relaxed)) {
    void* frames[32];
    backtrace_symbols_fd(frames, backtrace(frames, 32), STDERR_FILENO);
    (void)!write(STDERR_FILENO, "--\n", 3);
  }
}

}  // namespace

long program_allocations() { return program_made.load(); }
long driver_allocations() { return driver_made.load(); }

void enter_driver() { inside_driver.fetch_add(1, std::memory_order_relaxed); }
void leave_driver() { inside_driver.fetch_sub(1, std::memory_order_relaxed); }

void trace_program_allocations(bool on) { tracing = on; }

}  // namespace veltrane::bench

void* operator new(std::size_t size) {
  veltrane::bench::count_allocation();
  // A zero size asks malloc for one byte, so even an empty allocation gets its own pointer.
  if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
  throw std::bad_alloc();
}
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }

#pragma once

// Replaces the global allocation functions of the test executable with ones
// that count every operator new. Include it in exactly one source file of an
// executable (replacement functions are defined once per program).
#include <atomic>
#include <cstdlib>
#include <new>

namespace veltrane::testing {

inline std::atomic<long> heap_allocations{0};

// Whether the replacement counts here: a call, unlike a new-expression, is
// never elided.
inline bool allocations_are_counted() {
  const long before = heap_allocations;
  ::operator delete(::operator new(1));
  return heap_allocations > before;
}

}  // namespace veltrane::testing

void* operator new(std::size_t size) {
  veltrane::testing::heap_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
  throw std::bad_alloc();
}
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }

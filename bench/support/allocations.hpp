#pragma once

// A counting operator new, linked only into the benchmarks that count heap
// allocations (the build adds support/allocations.cpp to them alone, so that
// the other benchmarks keep the library's operator new).
namespace veltrane::bench {

// Heap allocations through operator new, by who made them: the program (its
// own code and the libraries it calls) or the OpenGL driver, whose shader
// compiler is C++ and allocates through the same operator when it builds a
// new variant of a program. An allocation is the driver's when it is made
// between enter_driver() and the matching leave_driver().
long program_allocations();
long driver_allocations();

void enter_driver();
void leave_driver();

// While on, the call stack of each allocation the program makes goes to the
// error stream.
void trace_program_allocations(bool on);

}  // namespace veltrane::bench

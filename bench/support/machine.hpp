#pragma once

#include <string>

namespace veltrane::bench {

// Sets malloc up as the software OpenGL runs want it: llvmpipe hands its
// per-dispatch and per-frame memory back to the system and faults it in again
// without a large top pad. Call before the window is created.
void keep_freed_memory();

// "AMD EPYC, 8 hardware threads, LP_NUM_THREADS=unset, renderer llvmpipe
// (...)": what a timing was taken on. Needs a current context.
std::string machine_line();

// The three load averages (1, 5, 15 min) as /proc/loadavg gives them.
std::string load_average();

// The lines a results file opens with: the machine, and the load averages
// before the run (`load_before`, taken at its start) and now, after it.
std::string machine_and_load_lines(const std::string& load_before);

}  // namespace veltrane::bench

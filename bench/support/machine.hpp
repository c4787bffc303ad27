#pragma once

#include <string>

namespace veltrane::bench {

// Sets malloc up as the software OpenGL runs want it: llvmpipe hands its
// per-dispatch and per-frame memory back to the system and faults it in again
// without a large top pad. Call before the window is created.
void keep_freed_memory();

// Whether a run draws through a current OpenGL context, whose renderer the
// machine line then names, or runs on the processor alone.
enum class Context { Current, None };

// "AMD EPYC, 8 hardware threads, LP_NUM_THREADS=unset, renderer llvmpipe
// (...)": what a timing was taken on. Without a context: "AMD EPYC, 8
// hardware threads, no OpenGL context".
std::string machine_line(Context context = Context::Current);

// The three load averages (1, 5, 15 min) as /proc/loadavg gives them.
std::string load_average();

// The lines a results file opens with: the machine, and the load averages
// before the run (`load_before`, taken at its start) and now, after it.
std::string machine_and_load_lines(const std::string& load_before, Context context = Context::Current);

}  // namespace veltrane::bench

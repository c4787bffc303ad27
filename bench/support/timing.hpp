#pragma once

#include <chrono>
#include <vector>

namespace veltrane::bench {

// The processor time of the whole process, in milliseconds: the driver's
// worker threads do the GPU's work, and their time is far less disturbed by
// other load on the machine than the wall clock.
double processor_time_ms();

// A wall-clock span in milliseconds.
inline double milliseconds(std::chrono::steady_clock::duration span) {
  return std::chrono::duration<double, std::milli>(span).count();
}

// The median of the values; 0 when there are none.
double median(std::vector<double> values);

}  // namespace veltrane::bench

#pragma once

#include <vector>

namespace veltrane::bench {

// The processor time of the whole process, in milliseconds: the driver's
// worker threads do the GPU's work, and their time is far less disturbed by
// other load on the machine than the wall clock.
double processor_time_ms();

// The median of the values; 0 when there are none.
double median(std::vector<double> values);

}  // namespace veltrane::bench

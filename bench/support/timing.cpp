/*
 * Reads the whole process's CPU clock in milliseconds, and takes the median of a copied list of
 * values.
 */
#include "support/timing.hpp"

#include <algorithm>
#include <ctime>

namespace veltrane::bench {

double processor_time_ms() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) * 1e-6;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  if (n == 0) return 0.0;
  // An even count averages the two middle values: {1, 3, 5, 7} gives 4.
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace veltrane::bench

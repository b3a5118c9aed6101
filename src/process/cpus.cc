// The processors this process may run on (cpus.h).
#include "process/cpus.h"

#include <sched.h>

#include <thread>

namespace amberlode {

uint32_t usable_cpus() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    const int count = CPU_COUNT(&set);
    if (count > 0) return static_cast<uint32_t>(count);
  }
  // A mask larger than cpu_set_t holds (over 1024 processors): the library's count.
  const unsigned n = std::thread::hardware_concurrency();
  return n > 0 ? n : 1;
}

}  // namespace amberlode

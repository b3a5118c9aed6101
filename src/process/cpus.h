// The processors this process may run on: its affinity mask, which a container, taskset or
// a batch system narrows below the machine's count.
#pragma once

#include <cstdint>

namespace amberlode {

// At least 1.
uint32_t usable_cpus();

}  // namespace amberlode

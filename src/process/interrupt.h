// A flag that Ctrl-C (SIGINT) and SIGTERM raise, for a long run that stops at the next
// step and still writes what it has, and a timer that raises the same flag.
#pragma once

#include <atomic>

namespace amberlode {

// Installs the handlers once and returns the flag they set.
const std::atomic<bool>& stop_on_interrupt();

// Raises the flag after `seconds`, from a thread of its own that ends with the process.
void stop_after(double seconds);

}  // namespace amberlode

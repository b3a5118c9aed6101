// The stop flag of long runs: set from a signal handler (a lock-free store is all a handler
// may do) or from a timer thread.
#include "process/interrupt.h"

#include <signal.h>

#include <chrono>
#include <thread>

namespace amberlode {

namespace {

std::atomic<bool> stop_flag{false};
static_assert(std::atomic<bool>::is_always_lock_free);

void raise_stop(int /*signal*/) { stop_flag.store(true, std::memory_order_relaxed); }

}  // namespace

const std::atomic<bool>& stop_on_interrupt() {
  struct sigaction action = {};
  action.sa_handler = raise_stop;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  return stop_flag;
}

void stop_after(double seconds) {
  std::thread([seconds] {
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    stop_flag.store(true, std::memory_order_relaxed);
  }).detach();
}

}  // namespace amberlode

// What a local search tells its caller while it runs: a narrow observer that receives
// numbers, never text, so the loop does not format anything. The driver decides what to
// print and when; the default observer does nothing.
#pragma once

#include <cstdint>

namespace amberlode::local {

struct Progress {
  uint32_t worker = 0;  // which member of a portfolio
  uint64_t steps = 0;
  uint64_t restarts = 0;
  uint64_t uncovered = 0;  // now
  uint64_t best = 0;       // the least seen by this worker
};

class Observer {
 public:
  virtual ~Observer() = default;
  // Every few thousand steps and at each restart, from the worker's own thread: an
  // observer shared by a portfolio must be safe to call from several threads at once.
  virtual void progress(const Progress& /*p*/) {}
};

}  // namespace amberlode::local

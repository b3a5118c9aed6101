// Polling the caller's Cancel hook (types.h) from deep inside a call. Each public entry point
// opens a CancelScope with its options' hook; the loops that may run long poll between units
// of work. Once the hook has answered true, every later poll in the scope answers true
// without asking, so that a loop that stops early and its callers, which read that as
// "gave up", all stop; the entry point then replaces what they returned by its cancelled
// answer. The hook of the innermost scope that has one is the one asked, on this thread.
#pragma once

#include <amberlode/types.h>

#include <cstdint>

namespace amberlode {

// Work units between two polls of a CancelCountdown: a few microseconds of any sweep,
// split or marking, so that a poll costs nothing measurable and a stop comes soon.
inline constexpr uint64_t CANCEL_POLL_UNITS = 4096;

class CancelScope {
 public:
  // A scope without a hook keeps the enclosing scope's.
  explicit CancelScope(const Cancel& cancel);
  ~CancelScope();
  CancelScope(const CancelScope&) = delete;
  CancelScope& operator=(const CancelScope&) = delete;
  // Whether the hook has answered true within this scope (or an enclosing one had before).
  bool fired() const;

 private:
  Cancel hook_;
  const Cancel* outer_hook_;
  bool outer_fired_;
};

// Asks the innermost hook; true once it has answered true; false when no scope has a hook.
bool cancel_requested();

// Polls as a running total of work grows, once every CANCEL_POLL_UNITS of it.
class CancelPoll {
 public:
  // Whether the caller asked to stop, as far as the last poll knows, with `total` units
  // spent so far.
  bool at(uint64_t total) {
    if (total < next_) return false;
    next_ = total + CANCEL_POLL_UNITS;
    return cancel_requested();
  }

 private:
  uint64_t next_ = CANCEL_POLL_UNITS;
};

}  // namespace amberlode

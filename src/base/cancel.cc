// The innermost scope's hook, per thread; see cancel.h.
#include "base/cancel.h"

namespace amberlode {

namespace {

// Each call runs on one thread, and a thread runs one call at a time: the state of the
// call's polls is the thread's.
struct Polls {
  const Cancel* hook = nullptr;
  bool fired = false;
};
thread_local Polls polls;

}  // namespace

CancelScope::CancelScope(const Cancel& cancel)
    : hook_(cancel), outer_hook_(polls.hook), outer_fired_(polls.fired) {
  if (hook_.requested != nullptr) polls.hook = &hook_;
}

CancelScope::~CancelScope() {
  // A stop inside stops the enclosing call too; outside every scope nothing is kept.
  const bool fired = polls.fired;
  polls.hook = outer_hook_;
  polls.fired = outer_hook_ != nullptr && (outer_fired_ || fired);
}

bool CancelScope::fired() const { return polls.fired; }

bool cancel_requested() {
  if (polls.fired) return true;
  if (polls.hook == nullptr) return false;
  polls.fired = polls.hook->requested(polls.hook->context);
  return polls.fired;
}

}  // namespace amberlode

// The split's primes and their order; see primes.h.
#include "verify/split/primes.h"

#include <utility>

namespace amberlode {

SplitPrimes::SplitPrimes(std::vector<PrimePower> powers) : powers_(std::move(powers)) {
  for (size_t i = 0; i < powers_.size(); ++i) order_[i] = static_cast<uint8_t>(i);
}

SplitPrimes::SplitPrimes(uint64_t period, uint64_t first) : SplitPrimes(period) {
  size_t k = 0;
  for (size_t i = 0; i < powers_.size(); ++i) {
    if (first % powers_[i].prime == 0) order_[k++] = static_cast<uint8_t>(i);
  }
  for (size_t i = 0; i < powers_.size(); ++i) {
    if (first % powers_[i].prime != 0) order_[k++] = static_cast<uint8_t>(i);
  }
  for (size_t i = 0; i < powers_.size(); ++i) ascending_ = ascending_ && order_[i] == i;
}

}  // namespace amberlode

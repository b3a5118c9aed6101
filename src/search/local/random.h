// The local search's source of chance: a small generator whose stream depends on its seed
// alone, so that the same seed walks the same steps on every machine and build.
#pragma once

#include <cstdint>

namespace amberlode::local {

class Random {
 public:
  explicit Random(uint64_t seed) : state_(seed) {}

  uint64_t next() {
    uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
  }
  // A draw below `n` (n >= 1). The bias of the plain remainder is below n / 2^64, far
  // below anything a search step can tell apart.
  uint64_t below(uint64_t n) { return next() % n; }
  // True with probability per_mille / 1000.
  bool chance(uint32_t per_mille) { return below(1000) < per_mille; }

 private:
  uint64_t state_;
};

}  // namespace amberlode::local

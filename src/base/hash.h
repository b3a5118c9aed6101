// The 64-bit hash of the split's memo and of the certificate's table of nodes: a
// finaliser in which every input bit moves every output bit, so that sums and chains of
// its values spread over the whole word.
#pragma once

#include <cstdint>

namespace amberlode {

inline uint64_t hash64(uint64_t x) {
  x ^= x >> 30;
  x *= 0xbf58476d1ce4e5b9;
  x ^= x >> 27;
  x *= 0x94d049bb133111eb;
  return x ^ (x >> 31);
}

}  // namespace amberlode

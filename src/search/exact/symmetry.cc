// The affine group of Z/M, its stabilisers and orbits (the argument is in the header).
#include "search/exact/symmetry.h"

#include <numeric>

namespace amberlode::exact {

namespace {

uint32_t euler_phi(uint32_t n) {
  uint32_t phi = n;
  for (uint32_t p = 2; uint64_t{p} * p <= n; ++p) {
    if (n % p != 0) continue;
    while (n % p == 0) n /= p;
    phi -= phi / p;
  }
  if (n > 1) phi -= phi / n;
  return phi;
}

// u*a + t (mod n) for u, t below M and a below n, n | M: in 64 bits, each factor below
// 2^32.
uint32_t image(const AffineMap& g, uint32_t a, uint32_t n) {
  return static_cast<uint32_t>((uint64_t{g.unit} * a + g.shift) % n);
}

}  // namespace

uint32_t symmetry_modulus(uint32_t period, uint32_t least) {
  for (uint32_t m = period; m >= least; --m) {
    if (period % m != 0 || m % least != 0) continue;
    if (uint64_t{euler_phi(m)} * (m / least) <= SYMMETRY_GROUP_LIMIT) return m;
  }
  return 0;
}

std::vector<AffineMap> stabiliser_of_class(uint32_t group_modulus, uint32_t n, uint32_t a) {
  // For each unit u, the shifts t = a - u*a (mod n) and every residue of Z/M above them.
  std::vector<AffineMap> maps;
  for (uint32_t u = 1; u < group_modulus; ++u) {
    if (std::gcd(u, group_modulus) != 1) continue;
    uint32_t first = static_cast<uint32_t>((a + uint64_t{n - 1} * image({u, 0}, a, n)) % n);
    for (uint32_t t = first; t < group_modulus; t += n) maps.push_back({u, t});
  }
  if (group_modulus == 1) maps.push_back({0, 0});
  return maps;
}

std::vector<AffineMap> keeping(std::span<const AffineMap> maps, uint32_t n, uint32_t a) {
  std::vector<AffineMap> kept;
  for (const AffineMap& g : maps) {
    if (image(g, a, n) == a) kept.push_back(g);
  }
  return kept;
}

std::vector<uint32_t> orbit_leaders(std::span<const AffineMap> maps, uint32_t n) {
  std::vector<uint8_t> seen(n, 0);
  std::vector<uint32_t> leaders;
  for (uint32_t a = 0; a < n; ++a) {
    if (seen[a] != 0) continue;
    leaders.push_back(a);
    // The orbit of a group element's point is its image under every element.
    for (const AffineMap& g : maps) seen[image(g, a, n)] = 1;
  }
  return leaders;
}

bool acts_trivially(std::span<const AffineMap> maps, std::span<const uint32_t> moduli) {
  for (const AffineMap& g : maps) {
    for (uint32_t n : moduli) {
      // Fixing 0 and 1 modulo n: t = 0 and u = 1 (mod n), so it fixes every residue.
      if (g.shift % n != 0 || g.unit % n != 1 % n) return false;
    }
  }
  return true;
}

}  // namespace amberlode::exact

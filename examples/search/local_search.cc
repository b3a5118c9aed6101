// A local search for a covering system with amberlode::SearchState: every divisor d >= 3
// of 120 gets a class with a random residue; a random class then moves to a random residue
// whenever that leaves no more residues uncovered, from fresh random residues every 2000
// steps. Once nothing is uncovered, classes with no residue of their own are dropped one
// by one, and the family is printed as a candidate file that `amberlode` accepts:
//
//   local_search > cover.txt && amberlode cover.txt
#include <amberlode/amberlode.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr unsigned PERIOD = 120;
constexpr unsigned LEAST = 3;
constexpr long STEPS_PER_START = 2000;

}  // namespace

int main(int argc, char** argv) {
  std::mt19937_64 rng(argc > 1 ? std::stoull(argv[1]) : 1);
  std::vector<amberlode::ResidueClass> classes;
  for (unsigned d = LEAST; d <= PERIOD; ++d) {
    if (PERIOD % d == 0) classes.push_back({d, rng() % d});
  }
  amberlode::SearchState state(classes);
  const auto random_residue = [&](size_t i) {
    return static_cast<amberlode::u128>(rng() % static_cast<uint64_t>(state.modulus(i)));
  };
  long step = 0;
  while (state.uncovered() > 0) {
    if (++step % STEPS_PER_START == 0) {
      for (size_t i = 0; i < state.size(); ++i) state.move(i, random_residue(i));
    }
    const size_t i = rng() % state.size();
    const amberlode::u128 a = random_residue(i);
    if (state.delta(i, a) <= 0) state.move(i, a);
  }
  // Minimal: drop the first class that covers nothing alone until none is left.
  for (bool dropped = true; dropped;) {
    dropped = false;
    for (size_t i = 0; i < state.size() && !dropped; ++i) {
      if (state.active(i) && state.private_count(i) == 0) {
        state.set_active(i, false);
        dropped = true;
      }
    }
  }
  const amberlode::Verdict verdict = state.verdict();
  if (verdict.kind != amberlode::Verdict::Kind::pass) {
    std::fputs(amberlode::verdict_line(verdict).c_str(), stderr);
    return 1;
  }
  const std::vector<amberlode::ResidueClass> cover = state.active_classes();
  std::printf("%u %zu\n", PERIOD, cover.size());
  for (const amberlode::ResidueClass& c : cover) {
    std::printf("%s %s\n", amberlode::to_decimal(c.modulus).c_str(),
                amberlode::to_decimal(c.residue).c_str());
  }
  std::fprintf(stderr, "found after %ld steps\n", step);
  return 0;
}

// Fuzz target: the search state's operations against a literal model that recounts the
// family residue by residue after every step.
//
// The first bytes choose a period (exponents of 2, 3, 5 and 7, at most 2^12) and a
// family of divisors of it (1 now and then, repeats allowed, some classes inactive); each
// later triple of bytes is an operation: a move, a change of activity, or a slip (an index
// or residue out of range). Both routes of the engine (per residue, and the counting split
// forced at this period) take every operation, and after each one their uncovered count,
// delta, gains, private counts and first holes equal the model's; the public state refuses
// each slip with SearchError and keeps its counts.
#include <amberlode/amberlode.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "fuzz_support.h"
#include "search/engine.h"

namespace amberlode::fuzz {
namespace {

// The residues below `period` in no active class, recounted from the classes.
UNINSTRUMENTED std::vector<uint64_t> literal_holes(const std::vector<StateClass>& classes,
                                                   uint64_t period) {
  std::vector<uint64_t> holes;
  for (uint64_t r = 0; r < period; ++r) {
    bool covered = false;
    for (const StateClass& c : classes)
      covered = covered || (c.active && r % c.modulus == c.residue);
    if (!covered) holes.push_back(r);
  }
  return holes;
}

UNINSTRUMENTED uint64_t literal_private(const std::vector<StateClass>& classes, size_t i,
                                        uint64_t period) {
  if (!classes[i].active) return 0;
  uint64_t own = 0;
  for (uint64_t r = classes[i].residue; r < period; r += classes[i].modulus) {
    bool other = false;
    for (size_t j = 0; j < classes.size(); ++j) {
      other =
          other || (j != i && classes[j].active && r % classes[j].modulus == classes[j].residue);
    }
    own += other ? 0 : 1;
  }
  return own;
}

void compare(const SearchEngine& engine, const std::vector<StateClass>& model, uint64_t period,
             Bytes& in) {
  const std::vector<uint64_t> holes = literal_holes(model, period);
  require(engine.uncovered() == holes.size(), "uncovered equals the literal count");
  const std::vector<uint64_t> first(
      holes.begin(),
      holes.begin() + static_cast<std::ptrdiff_t>(std::min<size_t>(holes.size(), 4)));
  require(engine.first_holes(4) == first, "first holes equal the literal holes");
  const size_t i = in.next() % model.size();
  require(engine.private_count(i) == literal_private(model, i, period),
          "private count equals the literal count");
  const uint64_t n = model[i].modulus;
  std::vector<uint64_t> gains(n);
  require(engine.gains(i, gains), "gains answer under an ample budget");
  // A few residues against the model, each recounted in full: the class's own, the ends
  // and one from the input.
  const uint64_t tried[] = {model[i].residue, 0, n - 1, in.next() % n};
  for (const uint64_t r : tried) {
    std::vector<StateClass> there = model;
    there[i].active = true;
    there[i].residue = r;
    require(gains[r] == literal_holes(there, period).size(), "gains equal the literal counts");
    there[i].active = model[i].active;
    const auto change = static_cast<int64_t>(literal_holes(there, period).size()) -
                        static_cast<int64_t>(holes.size());
    require(engine.delta(i, r) == change, "delta equals the literal change");
  }
}

}  // namespace
}  // namespace amberlode::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace amberlode;
  using namespace amberlode::fuzz;
  Bytes in(data, size);
  const uint64_t primes[] = {2, 3, 5, 7};
  const uint64_t period = period_of_primes(in, primes, 4, 4096);
  const std::vector<uint64_t> divisors = divisors_from(1, period);
  std::vector<StateClass> model(1 + in.next() % 8);
  for (StateClass& c : model) {
    const uint8_t b = in.next();
    c.modulus = divisors[b % divisors.size()];
    c.residue = in.next() % c.modulus;
    c.active = (b & 0x80) == 0;
  }
  std::optional<SearchEngine> marks = SearchEngine::make(model, period, UINT64_MAX);
  std::optional<SearchEngine> split = SearchEngine::make(model, period, UINT64_MAX, 0);
  require(marks && split, "both routes hold a small family");
  std::vector<ResidueClass> given;
  given.reserve(model.size());
  for (const StateClass& c : model) given.push_back({c.modulus, c.residue});
  SearchState state(given);
  for (int step = 0; step < 6 && !in.empty(); ++step) {
    compare(*marks, model, period, in);
    compare(*split, model, period, in);
    const uint8_t op = in.next();
    const size_t i = in.next() % model.size();
    const uint64_t a = in.next() % model[i].modulus;
    switch (op % 3) {
      case 0:
        model[i].residue = a;
        require(marks->move(i, a) && split->move(i, a), "moves answer");
        break;
      case 1:
        model[i].active = !model[i].active;
        require(marks->set_active(i, model[i].active) && split->set_active(i, model[i].active),
                "activity changes answer");
        break;
      default: {
        const u128 before = state.uncovered();
        const bool bad_index = (op & 4) != 0;
        try {
          if (bad_index) {
            state.move(model.size() + op / 8, 0);
          } else {
            state.move(i, model[i].modulus + op / 8);
          }
          broken("a slip is refused");
        } catch (const SearchError& e) {
          require(e.kind() ==
                      (bad_index ? SearchError::Kind::bad_index : SearchError::Kind::bad_residue),
                  "a slip is named for what it is");
        }
        require(state.uncovered() == before, "a slip changes nothing");
        break;
      }
    }
  }
  return 0;
}

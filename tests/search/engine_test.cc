// The engine's two routes held to each other: the per-residue counts and the counting split
// (forced at small periods by a per-residue limit of 0) give the same value for every call,
// after the same random moves and activations, on families with repeats and a modulus of 1.
#include "search/engine.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

namespace amberlode {
namespace {

std::vector<StateClass> random_classes(std::mt19937_64& rng, uint64_t period) {
  std::vector<uint64_t> divisors;
  for (uint64_t d = 1; d <= period; ++d) {
    if (period % d == 0) divisors.push_back(d);
  }
  std::vector<StateClass> classes(1 + rng() % 12);
  for (StateClass& c : classes) {
    // A modulus of 1 now and then; otherwise a divisor above 1.
    c.modulus = rng() % 16 == 0 ? 1 : divisors[1 + rng() % (divisors.size() - 1)];
    c.residue = rng() % c.modulus;
    c.active = rng() % 5 != 0;
  }
  return classes;
}

void expect_same(const SearchEngine& marks, const SearchEngine& split, std::mt19937_64& rng) {
  ASSERT_EQ(marks.uncovered(), split.uncovered());
  EXPECT_EQ(marks.first_holes(5), split.first_holes(5));
  for (size_t i = 0; i < marks.size(); ++i) {
    EXPECT_EQ(marks.private_count(i), split.private_count(i)) << "class " << i;
    const uint64_t a = rng() % marks.at(i).modulus;
    EXPECT_EQ(marks.delta(i, a), split.delta(i, a)) << "class " << i << " to " << a;
  }
  const size_t i = rng() % marks.size();
  std::vector<uint64_t> by_marks(marks.at(i).modulus);
  std::vector<uint64_t> by_split(marks.at(i).modulus);
  ASSERT_TRUE(marks.gains(i, by_marks));
  ASSERT_TRUE(split.gains(i, by_split));
  EXPECT_EQ(by_marks, by_split) << "class " << i;
}

TEST(SearchEngine, RoutesAgree) {
  std::mt19937_64 rng(25);
  const uint64_t periods[] = {30, 64, 72, 210, 720, 2310, 5040};
  for (int family = 0; family < 120; ++family) {
    const uint64_t period = periods[rng() % std::size(periods)];
    const std::vector<StateClass> classes = random_classes(rng, period);
    std::optional<SearchEngine> marks = SearchEngine::make(classes, period, UINT64_MAX);
    std::optional<SearchEngine> split = SearchEngine::make(classes, period, UINT64_MAX, 0);
    ASSERT_TRUE(marks && split);
    ASSERT_EQ(marks->route(), SearchEngine::Route::marks);
    ASSERT_EQ(split->route(), SearchEngine::Route::split);
    SCOPED_TRACE("family " + std::to_string(family) + " period " + std::to_string(period));
    expect_same(*marks, *split, rng);
    for (int step = 0; step < 10; ++step) {
      const size_t i = rng() % classes.size();
      if (rng() % 3 == 0) {
        const bool on = !marks->at(i).active;
        ASSERT_TRUE(marks->set_active(i, on));
        ASSERT_TRUE(split->set_active(i, on));
      } else {
        const uint64_t a = rng() % classes[i].modulus;
        ASSERT_TRUE(marks->move(i, a));
        ASSERT_TRUE(split->move(i, a));
      }
      expect_same(*marks, *split, rng);
    }
  }
}

}  // namespace
}  // namespace amberlode

// The block sweep, the plan of plan.h run over the period in blocks of residues in
// increasing order, and the checker's choice between the methods (see sweep.h). For each
// block the periodic patterns and then the calendar's single hits build two bitsets,
// covered at least once and covered at least twice; the first block with a residue in
// neither gives the smallest uncovered residue and ends the sweep there, and the residues
// in the first but not the second are where classes not yet known essential look for a
// residue of their own.
//
// Memory: the block sweep's state stays within 512 KiB for every admitted family, which
// has at most 767 classes and a period with at most 768 divisors. The patterns take at most
// PlanOptions::pattern_budget, 400 KiB. Beside them the run keeps the block bitsets
// (24 KiB), the calendar's head of each block (4 bytes for each of at most 1526 blocks)
// and under 64 bytes per class (a calendar entry or a pattern probe, an entry of the
// plan's lists, an open flag); planning, which is over before the run begins, keeps under
// 32 bytes per divisor and 64 bytes per class. The benchmark measures the heap peak of
// whole sweeps.
#include "verify/sweep/sweep.h"

#include <algorithm>
#include <bit>
#include <vector>

#include "verify/sweep/block/calendar.h"
#include "verify/sweep/block/plan.h"
#include "verify/sweep/block/probe.h"
#include "verify/sweep/marking.h"
#include "verify/sweep_literal.h"

namespace amberlode {

namespace {

// The bound of the header comment, for the default options.
constexpr PlanOptions DEFAULTS;
constexpr size_t DEFAULT_BLOCK_BITS = size_t{1} << DEFAULTS.block_shift;
constexpr size_t MAX_BLOCKS = (SAFETY_LIMIT + DEFAULT_BLOCK_BITS - 1) / DEFAULT_BLOCK_BITS;
constexpr size_t RUN_BYTES =
    3 * DEFAULT_BLOCK_BITS / 8 + 4 * MAX_BLOCKS + size_t{64} * MOST_CLASSES;
constexpr size_t PLANNING_BYTES = size_t{32} * MOST_DIVISORS + size_t{64} * MOST_CLASSES;
static_assert(DEFAULTS.pattern_budget + std::max(RUN_BYTES, PLANNING_BYTES) <= size_t{512} * 1024);

}  // namespace

SweepResult run_sweep(const SweepPlan& plan) {
  // Residues, offsets and block starts below all stay under period + block size
  // <= 2 * SAFETY_LIMIT < 2^32, so 32 bits hold them exactly.
  const uint32_t period = plan.period;
  const unsigned shift = plan.block_shift;
  const uint32_t block_bits = uint32_t{1} << shift;
  const uint32_t blocks = ((period - 1) >> shift) + 1;

  // Block bitsets no longer than the period needs.
  const size_t block_words = std::min<size_t>(block_bits, uint64_t{period} + 63) / 64;
  std::vector<uint64_t> once(block_words);
  std::vector<uint64_t> twice(block_words);
  std::vector<uint64_t> single(block_words);  // once and not twice, below the period's end
  std::vector<uint32_t> offsets(plan.patterns.size(), 0);  // each block's start in its pattern
  HitCalendar calendar(plan.hit_classes, period, shift);

  // open[j]: class j must still show a residue of its own. Only the classes before the
  // first one known to be inessential are ever open (see SweepPlan::first_known_inessential).
  std::vector<uint8_t> open(plan.class_count, 0);
  std::fill_n(open.begin(), plan.first_known_inessential, 1);
  size_t open_count = plan.first_known_inessential;
  std::vector<Probe> pattern_probes;
  pattern_probes.reserve(plan.tested_pattern_classes.size());
  for (const SweepClass& c : plan.tested_pattern_classes) pattern_probes.push_back({c, c.residue});
  std::vector<Probe> hit_probes;  // the open calendar classes that reach the current block
  hit_probes.reserve(plan.hit_classes.size());

  for (uint32_t block = 0; block < blocks; ++block) {
    const uint32_t start = block << shift;
    const uint32_t valid = std::min(block_bits, period - start);
    const size_t words = (valid + 63) / 64;
    // Once every class before the first known inessential one has shown a residue of its
    // own, only coverage is left to decide, and the twice bitset is no longer kept.
    uint64_t* const twice_or_null = open_count > 0 ? twice.data() : nullptr;

    if (plan.patterns.empty()) {
      std::fill_n(once.begin(), words, 0);
      std::fill_n(twice.begin(), words, 0);
    }
    for (size_t g = 0; g < plan.patterns.size(); ++g) {
      const PeriodicPattern& pattern = plan.patterns[g];
      pattern.apply(offsets[g], once.data(), twice_or_null, words, g == 0);
      offsets[g] =
          static_cast<uint32_t>((uint64_t{offsets[g]} + block_bits) % pattern.stored_period());
    }
    hit_probes.clear();
    calendar.run_block(block, start, valid, once.data(), twice_or_null,
                       [&](const SweepClass& c, uint32_t first) {
                         if (open[c.index] != 0) hit_probes.push_back({c, first});
                       });

    // In the last block the bits from the period's end on are not residues: patterns
    // leave them set or clear at random, so they are masked off before any test.
    const uint64_t last_mask = valid % 64 == 0 ? ~uint64_t{0} : (uint64_t{1} << (valid % 64)) - 1;
    once[words - 1] |= ~last_mask;  // beyond the end: never a hole
    uint64_t all = ~uint64_t{0};
    for (size_t w = 0; w < words; ++w) all &= once[w];
    if (all != ~uint64_t{0}) {
      size_t w = 0;
      while (once[w] == ~uint64_t{0}) ++w;
      return {SweepResult::Kind::uncovered, start + 64 * w + std::countr_one(once[w]), 0};
    }
    if (open_count == 0) continue;

    uint64_t any_single = 0;
    for (size_t w = 0; w + 1 < words; ++w) {
      single[w] = once[w] & ~twice[w];
      any_single |= single[w];
    }
    single[words - 1] = once[words - 1] & ~twice[words - 1] & last_mask;
    any_single |= single[words - 1];

    const auto found = [&](const Probe& probe) {
      if (any_single == 0 ||
          !reaches_single(single.data(), words, valid, probe.probed.modulus, probe.first)) {
        return false;
      }
      open[probe.probed.index] = 0;
      --open_count;
      return true;
    };
    for (const Probe& probe : hit_probes) found(probe);
    for (size_t i = 0; i < pattern_probes.size();) {
      Probe& probe = pattern_probes[i];
      if (found(probe)) {
        probe = pattern_probes.back();  // flagged: dropped, order does not matter
        pattern_probes.pop_back();
        continue;
      }
      probe.first = next_first(probe.first, probe.probed.modulus, block_bits);
      ++i;
    }
  }

  for (size_t j = 0; j < plan.first_known_inessential; ++j) {
    if (open[j] != 0) return {SweepResult::Kind::not_essential, 0, j};
  }
  if (plan.first_known_inessential < plan.class_count) {
    return {SweepResult::Kind::not_essential, 0, plan.first_known_inessential};
  }
  return {};
}

SplitBudget default_split_budget(u128 period, size_t classes) {
  // The split pays when its tree stays small; past these it gives way to the block sweep,
  // having spent a small share of what the block sweep costs (about one unit per 8 to 16
  // residues of the period on the heavy families). A search for the smallest hole gives
  // way sooner, at about what the block sweep's plan costs, for the block sweep stops at
  // the hole and an early one is soon reached.
  return {SPLIT_NODE_BUDGET, static_cast<uint64_t>(period / 64) + SPLIT_MIN_WORK,
          SEARCH_WORK_PER_CLASS * classes + SEARCH_MIN_WORK, SEARCH_PREFIX_RESIDUES};
}

std::optional<SweepResult> sweep_residues(std::span<const ResidueClass> classes, u128 period,
                                          const SplitBudget& budget) {
  // The narrow arithmetic of the fast sweeps is exact only for admitted families; anything
  // else (never produced by admission) takes the literal sweep. So do the shortest
  // periods, where at most LITERAL_LIMIT remainders are quicker than anything else.
  constexpr u128 LITERAL_LIMIT = 512;
  if (period == 0 || period * classes.size() <= LITERAL_LIMIT) {
    return sweep_residues_literal(classes, period);
  }
  if (period > UINT64_MAX) return std::nullopt;
  // Exact: period < 2^64.
  const uint64_t length = static_cast<uint64_t>(period);
  const uint64_t end = length <= MARKING_PERIOD ? length : PREFIX_RESIDUES;
  PrefixMarks prefix = mark_prefix(classes, end);
  if (prefix.has_hole) return SweepResult{SweepResult::Kind::uncovered, prefix.first_hole, 0};
  const auto first_not_shown = [&](const std::vector<uint8_t>& shown) {
    const auto j = std::find(shown.begin(), shown.end(), 0);
    if (j == shown.end()) return SweepResult{};
    return SweepResult{SweepResult::Kind::not_essential, 0, static_cast<size_t>(j - shown.begin())};
  };
  if (end == length) return first_not_shown(prefix.shown_essential);

  const SplitOutcome split =
      split_sweep(classes, length, std::move(prefix.shown_essential), budget);
  if (split.decided) return split.result;
  if (period <= SAFETY_LIMIT) {
    // When the split has found a hole but not the smallest one, the block sweep stops at
    // that hole and needs no essentiality at all.
    PlanOptions options;
    options.coverage_only = split.has_hole;
    // Exact: period <= SAFETY_LIMIT < 2^32.
    return run_sweep(plan_sweep(classes, static_cast<uint32_t>(period), options));
  }
  return std::nullopt;
}

SweepResult sweep_residues(std::span<const ResidueClass> classes, u128 period) {
  if (period > SAFETY_LIMIT) return sweep_residues_literal(classes, period);  // never admitted
  // Decided: within SAFETY_LIMIT the block sweep stands behind the split.
  return *sweep_residues(classes, period, default_split_budget(period, classes.size()));
}

std::optional<SweepResult> sweep_residues_within(std::span<const ResidueClass> classes, u128 period,
                                                 uint64_t work_budget) {
  if (period <= SAFETY_LIMIT) return sweep_residues(classes, period);
  return sweep_residues(classes, period,
                        SplitBudget{work_budget, work_budget, work_budget, SEARCH_PREFIX_RESIDUES});
}

}  // namespace amberlode

// The block sweep; see block.h. One BlockSweep holds the state of a run, and each block
// passes through three steps: lay (patterns and calendar into the bitsets), look for a
// hole, and test the open classes against the residues covered exactly once.
//
// Memory: the block sweep's state stays within 512 KiB for every admitted family, which
// has at most 767 classes and a period with at most 768 divisors. The patterns take at most
// PlanOptions::pattern_budget, 400 KiB. Beside them the run keeps the block bitsets
// (24 KiB), the calendar's head of each block (4 bytes for each of at most 1526 blocks)
// and under 64 bytes per class (a calendar entry or a pattern probe, an entry of the
// plan's lists, an open flag); planning, which is over before the run begins, keeps under
// 32 bytes per divisor and 64 bytes per class. The benchmark measures the heap peak of
// whole sweeps.
#include "verify/sweep/block/block.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "base/cancel.h"
#include "base/limits.h"
#include "verify/sweep/block/calendar.h"
#include "verify/sweep/block/probe.h"
#include "verify/sweep/class.h"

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

// Residues, offsets and block starts all stay under period + block size
// <= 2 * SAFETY_LIMIT < 2^32, so 32 bits hold them exactly.
class BlockSweep {
 public:
  explicit BlockSweep(const SweepPlan& plan)
      : plan_(plan),
        shift_(plan.block_shift),
        block_bits_(uint32_t{1} << shift_),
        // Block bitsets no longer than the period needs.
        block_words_(std::min<size_t>(block_bits_, uint64_t{plan.period} + 63) / 64),
        once_(block_words_),
        twice_(block_words_),
        single_(block_words_),
        offsets_(plan.patterns.size(), 0),
        calendar_(plan.hit_classes, plan.period, shift_),
        // Only the classes before the first one known to be inessential are ever open
        // (see SweepPlan::first_known_inessential).
        open_(plan.class_count, 0),
        open_count_(plan.first_known_inessential) {
    std::fill_n(open_.begin(), plan.first_known_inessential, 1);
    pattern_probes_.reserve(plan.tested_pattern_classes.size());
    for (const SweepClass& c : plan.tested_pattern_classes)
      pattern_probes_.push_back({c, c.residue});
    hit_probes_.reserve(plan.hit_classes.size());
  }

  SweepResult run() {
    const uint32_t blocks = ((plan_.period - 1) >> shift_) + 1;
    for (uint32_t block = 0; block < blocks; ++block) {
      // A block is some microseconds of work. A stopped sweep's answer is never read: the
      // call that asked to stop answers for it.
      if (cancel_requested()) return {};
      const uint32_t start = block << shift_;
      const uint32_t valid = std::min(block_bits_, plan_.period - start);
      const size_t words = (valid + 63) / 64;
      lay(block, start, valid, words);
      // In the last block the bits from the period's end on are not residues: patterns
      // leave them set or clear at random, so they are masked off before any test.
      const uint64_t last_mask = valid % 64 == 0 ? ~uint64_t{0} : (uint64_t{1} << (valid % 64)) - 1;
      if (const std::optional<uint32_t> hole = first_hole(words, last_mask)) {
        return {SweepResult::Kind::uncovered, start + *hole, 0};
      }
      if (open_count_ > 0) test_open_classes(valid, words, last_mask);
    }
    return essentiality();
  }

 private:
  // Builds the block's bitsets: every pattern laid over it, then the calendar's single
  // hits, noting the open calendar classes that reach into the block.
  void lay(uint32_t block, uint32_t start, uint32_t valid, size_t words) {
    // Once every class before the first known inessential one has shown a residue of its
    // own, only coverage is left to decide, and the twice bitset is no longer kept.
    uint64_t* const twice_or_null = open_count_ > 0 ? twice_.data() : nullptr;
    if (plan_.patterns.empty()) {
      std::fill_n(once_.begin(), words, 0);
      std::fill_n(twice_.begin(), words, 0);
    }
    for (size_t g = 0; g < plan_.patterns.size(); ++g) {
      const PeriodicPattern& pattern = plan_.patterns[g];
      pattern.apply(offsets_[g], once_.data(), twice_or_null, words, g == 0);
      offsets_[g] =
          static_cast<uint32_t>((uint64_t{offsets_[g]} + block_bits_) % pattern.stored_period());
    }
    hit_probes_.clear();
    calendar_.run_block(block, start, valid, once_.data(), twice_or_null,
                        [&](const SweepClass& c, uint32_t first) {
                          if (open_[c.index] != 0) hit_probes_.push_back({c, first});
                        });
  }

  // The offset in the block of its smallest residue in no class, if there is one. The
  // bits beyond the period's end are set first: never a hole.
  std::optional<uint32_t> first_hole(size_t words, uint64_t last_mask) {
    once_[words - 1] |= ~last_mask;
    uint64_t all = ~uint64_t{0};
    for (size_t w = 0; w < words; ++w) all &= once_[w];
    if (all == ~uint64_t{0}) return std::nullopt;
    size_t w = 0;
    while (once_[w] == ~uint64_t{0}) ++w;
    return static_cast<uint32_t>(64 * w + std::countr_one(once_[w]));
  }

  // Marks essential every open class with a residue in the block that it alone covers,
  // and moves the pattern classes still open on to the next block.
  void test_open_classes(uint32_t valid, size_t words, uint64_t last_mask) {
    uint64_t any_single = 0;
    for (size_t w = 0; w + 1 < words; ++w) {
      single_[w] = once_[w] & ~twice_[w];
      any_single |= single_[w];
    }
    single_[words - 1] = once_[words - 1] & ~twice_[words - 1] & last_mask;
    any_single |= single_[words - 1];

    const auto found = [&](const Probe& probe) {
      if (any_single == 0 ||
          !reaches_single(single_.data(), words, valid, probe.probed.modulus, probe.first)) {
        return false;
      }
      open_[probe.probed.index] = 0;
      --open_count_;
      return true;
    };
    for (const Probe& probe : hit_probes_) found(probe);
    for (size_t i = 0; i < pattern_probes_.size();) {
      Probe& probe = pattern_probes_[i];
      if (found(probe)) {
        probe = pattern_probes_.back();  // flagged: dropped, order does not matter
        pattern_probes_.pop_back();
        continue;
      }
      probe.first = next_first(probe.first, probe.probed.modulus, block_bits_);
      ++i;
    }
  }

  // The verdict once the whole period is covered: the first class still open, else the
  // first known inessential one, else none.
  SweepResult essentiality() const {
    for (size_t j = 0; j < plan_.first_known_inessential; ++j) {
      if (open_[j] != 0) return {SweepResult::Kind::not_essential, 0, j};
    }
    if (plan_.first_known_inessential < plan_.class_count) {
      return {SweepResult::Kind::not_essential, 0, plan_.first_known_inessential};
    }
    return {};
  }

  const SweepPlan& plan_;
  const unsigned shift_;
  const uint32_t block_bits_;
  const size_t block_words_;
  std::vector<uint64_t> once_;
  std::vector<uint64_t> twice_;
  std::vector<uint64_t> single_;   // once and not twice, below the period's end
  std::vector<uint32_t> offsets_;  // each block's start in its pattern
  HitCalendar calendar_;
  std::vector<uint8_t> open_;  // open_[j]: class j must still show a residue of its own
  size_t open_count_;
  std::vector<Probe> pattern_probes_;
  std::vector<Probe> hit_probes_;  // the open calendar classes that reach the current block
};

}  // namespace

SweepResult run_sweep(const SweepPlan& plan) { return BlockSweep(plan).run(); }

}  // namespace amberlode

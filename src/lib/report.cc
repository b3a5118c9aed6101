// The report of a family: the command's verdict, then, when the command refuses the
// family for nothing but the rules it can see through (order and distinctness of moduli,
// the cutoff, a modulus of 1, a residue not below its modulus), the family read again in
// full and its coverage counted over the period.
#include <amberlode/amberlode.h>

#include <new>
#include <optional>

#include "base/arith.h"
#include "base/ratio.h"
#include "base/utf8.h"
#include "candidate/reader.h"
#include "verify/admission.h"
#include "verify/count/analysis.h"
#include "verify/coverage.h"

namespace amberlode {

namespace {

using Rule = Verdict::Rule;

Report verdict_only(Verdict verdict) {
  Report r;
  r.line = verdict_line(verdict);
  r.verdict = std::move(verdict);
  return r;
}

// Whether the family behind this verdict can be analysed: it passes, fails the sweep, or
// is refused for a rule that the report sees through.
bool analysable(const Verdict& v) {
  if (v.kind == Verdict::Kind::pass) return true;
  if (v.kind != Verdict::Kind::fail) return false;
  switch (v.rule) {
    case Rule::modulus_too_small:
    case Rule::not_increasing:
    case Rule::above_cutoff:
    case Rule::not_canonical:
    case Rule::uncovered:
    case Rule::not_minimal:
      return true;
    default:
      return false;
  }
}

// Every class of a text whose fields are all well formed, with no surplus token: the
// reader of the check, read on past the rules of admission.
std::optional<std::vector<ResidueClass>> read_all_classes(std::string_view text, u128* cutoff) {
  if (!is_valid_utf8(text)) return std::nullopt;
  CandidateReader reader(text);
  u128 k;
  if (!reader.read_cutoff(cutoff) || !reader.read_count(&k)) return std::nullopt;
  // The classes are stored as they are read, so their room is bounded by the text, and
  // fewer than 2^64 of them fit in it.
  std::vector<ResidueClass> classes;
  for (uint64_t i = 1; i <= k; ++i) {
    ResidueClass c;
    if (!reader.read_class(i, &c)) return std::nullopt;
    classes.push_back(c);
  }
  if (!reader.read_end()) return std::nullopt;
  return classes;
}

// The family's own period: the least common multiple of every modulus, or 0 when one is
// 0 or the period does not fit 128 bits. A refusal at the period limit names the period
// of the classes up to the first beyond it; the report gives this one beside it.
u128 family_period(std::span<const ResidueClass> classes) {
  u128 period = 1;
  for (const ResidueClass& c : classes) {
    if (c.modulus == 0) return 0;
    const std::optional<u128> next = lcm_u128(period, c.modulus);
    if (!next) return 0;
    period = *next;
  }
  return period;
}

// The decimal form of num / den rounded to six places (half up): num < 2^96 here, so
// num * 10^6 fits 128 bits.
std::string decimal_fraction(u128 num, u128 den) {
  constexpr u128 SCALE = 1000000;
  const u128 v = (num * SCALE + den / 2) / den;
  std::string frac = to_decimal(v % SCALE);
  return to_decimal(v / SCALE) + "." + std::string(6 - frac.size(), '0') + frac;
}

// The report's work bound. Reading the family and merging its copies cost about k log k;
// then the coverage analysis spends at most the caller's work budget in the counting split
// (a unit is about one class looked at in a node, one residue marked, one hole candidate:
// 1 to 3 ns), and where the split gives up on a period up to SAFETY_LIMIT the marking
// analysis runs only when its own estimate (marking_work, plus the subfamily's passes as
// they come) stays within MARKING_WORK_LIMIT units of about a nanosecond each, with 2 bytes
// of memory a residue. A family that fits neither is marked too costly, its verdict given.
constexpr uint64_t MARKING_WORK_LIMIT = uint64_t{1} << 32;
// Within SAFETY_LIMIT the counting split is given this share of the marking's estimated
// work (and at most the caller's budget) before the marking takes over, so that a family
// where the split does not pay costs at most about a quarter more than the marking alone.
constexpr uint64_t SPLIT_SHARE_OF_MARKING = 8;
// Up to this period the marking analysis comes first: its passes stay in cache and cost
// less than the split's per-class counts (bench/README.md).
constexpr u128 MARKING_FIRST_PERIOD = u128{1} << 20;

CoverageWanted wanted_of(const ReportOptions& options) {
  CoverageWanted w;
  w.subfamily = has_figures(options.figures, Figures::subfamily);
  w.coverage = w.subfamily || has_figures(options.figures, Figures::coverage);
  w.classes = has_figures(options.figures, Figures::classes);
  w.picture = has_figures(options.figures, Figures::picture);
  return w;
}

// The coverage analysis within the report's bound: the counting split with at most the
// caller's work budget, and where it gives up on a period up to SAFETY_LIMIT the marking
// analysis, if its estimated work stays within MARKING_WORK_LIMIT. Nothing when neither
// can answer within that: the family is then too costly.
std::optional<Coverage> bounded_coverage(std::span<const ResidueClass> classes, u128 period,
                                         const ReportOptions& options) {
  CoverageWanted wanted = wanted_of(options);
  // Exact: the period is at most the period limit, below 2^64.
  const auto l = static_cast<uint64_t>(period);
  if (period > SAFETY_LIMIT) {
    CountBudget budget{options.work_budget};
    return count_coverage(classes, l, options.holes, wanted, &budget);
  }
  const uint64_t marking = marking_work(classes, period);
  const auto marked = [&]() -> std::optional<Coverage> {
    wanted.work_limit = MARKING_WORK_LIMIT - marking;
    Coverage c = analyse_coverage(classes, period, options.holes, wanted);
    if (!c.complete) return std::nullopt;
    return c;
  };
  // The picture's bins are counted from the marks.
  if ((period <= MARKING_FIRST_PERIOD || wanted.picture) && marking <= MARKING_WORK_LIMIT) {
    return marked();
  }
  CountBudget budget{marking <= MARKING_WORK_LIMIT
                         ? std::min(options.work_budget, marking / SPLIT_SHARE_OF_MARKING)
                         : options.work_budget};
  std::optional<Coverage> counted = count_coverage(classes, l, options.holes, wanted, &budget);
  if (counted || marking > MARKING_WORK_LIMIT) return counted;
  return marked();
}

// Fills the analysis of `report` from the classes; leaves it unanalysed when a class has
// modulus 0 or the period overflows or exceeds the limit (with the family's period then),
// and marks it too costly when the coverage cannot be counted within the report's bound.
void analyse(Report* report, u128 cutoff, std::span<const ResidueClass> given,
             const ReportOptions& options) {
  if (given.empty()) return;
  // The same limit as the check's, which takes a larger one as 2^64 - 1.
  const u128 limit = std::min(options.period_limit, u128{UINT64_MAX});
  std::vector<ResidueClass> classes(given.begin(), given.end());
  std::vector<uint64_t> broken[4];  // modulus 1, not increasing, above cutoff, not canonical
  u128 period = 1;
  u128 previous = 1;
  for (size_t i = 0; i < classes.size(); ++i) {
    ResidueClass& c = classes[i];
    if (c.modulus == 0) return;
    if (c.modulus == 1) {
      broken[0].push_back(i + 1);
    } else if (c.modulus <= previous) {
      broken[1].push_back(i + 1);
    }
    if (c.modulus > cutoff) broken[2].push_back(i + 1);
    if (c.residue >= c.modulus) {
      broken[3].push_back(i + 1);
      c.residue %= c.modulus;
    }
    previous = c.modulus;
    const u128 q = period / gcd_u128(period, c.modulus);
    if (__builtin_mul_overflow(q, c.modulus, &period)) return;
    if (period > limit) {
      report->period = family_period(given);
      return;
    }
  }
  // The counter numbers classes in 32 bits.
  if (classes.size() >= (size_t{1} << 32)) {
    report->too_costly = true;
    return;
  }
  std::optional<Coverage> counted = bounded_coverage(classes, period, options);
  if (!counted) {
    report->too_costly = true;
    return;
  }
  Coverage& cov = *counted;
  const Rule rules[4] = {Rule::modulus_too_small, Rule::not_increasing, Rule::above_cutoff,
                         Rule::not_canonical};
  for (int b = 0; b < 4; ++b) {
    if (!broken[b].empty()) report->rule_breaks.push_back({rules[b], std::move(broken[b])});
  }

  Report& r = *report;
  r.count = classes.size();
  r.cutoff = cutoff;
  r.period = period;
  r.least_modulus = classes[0].modulus;
  r.largest_modulus = classes[0].modulus;
  // The density's numerator, the sum of L / n, is below k * L < 2^96 for the fewer than
  // 2^32 classes of a period below 2^64, and its decimal needs it times 10^6 < 2^116.
  u128 sum = 0;
  for (const ResidueClass& c : classes) {
    r.least_modulus = std::min(r.least_modulus, c.modulus);
    r.largest_modulus = std::max(r.largest_modulus, c.modulus);
    sum += period / c.modulus;
  }
  const u128 g = gcd_u128(sum, period);
  r.density_numerator = sum / g;
  r.density_denominator = period / g;
  r.density_decimal = decimal_fraction(sum, period);

  const CoverageWanted wanted = wanted_of(options);
  r.uncovered_count = cov.uncovered_count;
  r.covered_share = share_of(period - cov.uncovered_count, period);
  r.covers = r.uncovered_count == 0;
  if (wanted.coverage) {
    r.first_holes = std::move(cov.first_holes);
    r.hole_period = cov.hole_period;
    r.hole_class_count = cov.hole_class_count;
    r.hole_classes = std::move(cov.hole_classes);
    r.multiplicity = std::move(cov.multiplicity);
    r.max_multiplicity = r.multiplicity.size() - 1;
    r.exact = r.uncovered_count == 0 && r.max_multiplicity == 1;
  }

  if (wanted.classes) {
    r.classes.resize(cov.classes.size());
    for (size_t i = 0; i < r.classes.size(); ++i) {
      const ClassCoverage& from = cov.classes[i];
      ClassReport& c = r.classes[i];
      c.number = i + 1;
      c.modulus = given[i].modulus;
      c.residue = given[i].residue;
      c.private_count = from.private_count;
      c.has_witness = from.has_witness;
      c.witness = from.witness;
      c.contained_in = from.contained_in;
      c.shrinkable = from.shrinkable;
      c.shrink_residue = from.shrink_residue;
      c.shrink_modulus = from.shrink_modulus;
      if (c.private_count == 0) r.inessential.push_back(c.number);
    }
  }
  if (r.covers && wanted.subfamily) {
    r.irredundant = std::move(cov.irredundant);
    r.irredundant_text = to_decimal(cutoff) + " " + std::to_string(r.irredundant.size()) + "\n";
    for (const uint64_t number : r.irredundant) {
      const ResidueClass& c = given[number - 1];
      r.irredundant_text += to_decimal(c.modulus) + " " + to_decimal(c.residue) + "\n";
    }
  }
  static_assert(static_cast<int>(Picture::Layout::power_grid) ==
                static_cast<int>(PictureLayout::power_grid));  // the same values, in order
  r.picture.layout = static_cast<Picture::Layout>(cov.picture.layout);
  r.picture.row_values = cov.picture.row_values;
  r.picture.column_values = cov.picture.column_values;
  r.picture.rows = cov.picture.rows;
  r.picture.columns = cov.picture.columns;
  r.picture.bins.reserve(cov.picture.bins.size());
  for (const BinCount& b : cov.picture.bins) {
    r.picture.bins.push_back({b.residues, b.uncovered, b.least, b.most, b.total});
  }
  r.analysed = true;
}

// The analysis, or the verdict alone with `out_of_memory` when memory runs out.
void analyse_or_give_up(Report* report, u128 cutoff, std::span<const ResidueClass> classes,
                        const ReportOptions& options) {
  try {
    analyse(report, cutoff, classes, options);
  } catch (const std::bad_alloc&) {
    Report bare = verdict_only(std::move(report->verdict));
    bare.out_of_memory = true;
    *report = std::move(bare);
  }
}

// The check's own limits, as the report is given them.
CheckOptions check_options_of(const ReportOptions& options) {
  return {options.period_limit, options.work_budget};
}

}  // namespace

Report report_text(std::string_view bytes, const ReportOptions& options) {
  Report r = verdict_only(check_text(bytes, check_options_of(options)));
  // A family the check could not decide within the budget is too costly for the report.
  r.too_costly = r.verdict.rule == Rule::too_costly;
  const bool beyond_limit = r.verdict.rule == Rule::period_too_large;
  if (!analysable(r.verdict) && !beyond_limit) return r;
  try {
    u128 cutoff = 0;
    const std::optional<std::vector<ResidueClass>> classes = read_all_classes(bytes, &cutoff);
    if (!classes) return r;
    if (beyond_limit) {
      r.period = family_period(*classes);
    } else {
      analyse_or_give_up(&r, cutoff, *classes, options);
    }
  } catch (const std::bad_alloc&) {
    r.out_of_memory = true;
  }
  return r;
}

Report report_classes(u128 cutoff, std::span<const ResidueClass> classes,
                      const ReportOptions& options) {
  Report r = verdict_only(check_classes(cutoff, classes, check_options_of(options)));
  r.too_costly = r.verdict.rule == Rule::too_costly;
  if (r.verdict.rule == Rule::period_too_large) r.period = family_period(classes);
  if (analysable(r.verdict)) analyse_or_give_up(&r, cutoff, classes, options);
  return r;
}

}  // namespace amberlode

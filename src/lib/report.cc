// The report of a family: the command's verdict, then, when lenient admission held every
// class with a period (the family breaks no rule, or only rules it reads past), the
// coverage of those classes counted over the period.
#include <amberlode/amberlode.h>

#include <new>
#include <optional>

#include "base/arith.h"
#include "base/cancel.h"
#include "base/ratio.h"
#include "candidate/writer.h"
#include "lib/cancelled.h"
#include "lib/checked.h"
#include "verify/count/analysis.h"
#include "verify/coverage.h"

namespace amberlode {

namespace {

using Rule = Verdict::Rule;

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
  w.subfamily = has_any_figures(options.figures, Figures::subfamily);
  w.coverage = w.subfamily || has_any_figures(options.figures, Figures::coverage);
  w.classes = has_any_figures(options.figures, Figures::classes);
  w.picture = has_any_figures(options.figures, Figures::picture);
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
    WorkBudget budget{options.work_budget};
    return count_coverage(classes, l, options.holes, wanted, &budget);
  }
  const uint64_t marking = marking_work(classes, period);
  const auto marked = [&]() -> std::optional<Coverage> {
    wanted.work_limit = MARKING_WORK_LIMIT - marking;
    Coverage c = analyse_coverage(classes, period, options.holes, wanted);
    if (!c.complete) return std::nullopt;
    return c;
  };
  // The picture's bins are counted from the marks. The coverage figures alone go through
  // the split first at any period, which counts them for less than the marking wherever it
  // answers within as much work as the marking's estimate (bench/README.md); with the
  // classes or the subfamily the marking comes first up to MARKING_FIRST_PERIOD.
  const bool per_class = wanted.classes || wanted.subfamily;
  if (((per_class && period <= MARKING_FIRST_PERIOD) || wanted.picture) &&
      marking <= MARKING_WORK_LIMIT) {
    return marked();
  }
  const uint64_t share = per_class ? marking / SPLIT_SHARE_OF_MARKING : marking;
  WorkBudget budget{marking <= MARKING_WORK_LIMIT ? std::min(options.work_budget, share)
                                                  : options.work_budget};
  std::optional<Coverage> counted = count_coverage(classes, l, options.holes, wanted, &budget);
  if (counted || marking > MARKING_WORK_LIMIT) return counted;
  return marked();
}

// The family's own figures: its size, cutoff, period, least and largest moduli, density.
void fill_family(Report* report, std::span<const ResidueClass> classes, u128 cutoff, u128 period) {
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
}

// Without the coverage figures the count was never made: none of these is filled then.
void fill_coverage(Report* report, Coverage* cov) {
  Report& r = *report;
  r.uncovered_count = cov->uncovered_count;
  r.covered_share = share_of(r.period - cov->uncovered_count, r.period);
  r.covers = r.uncovered_count == 0;
  r.first_holes = std::move(cov->first_holes);
  r.hole_period = cov->hole_period;
  r.hole_class_count = cov->hole_class_count;
  r.hole_classes = std::move(cov->hole_classes);
  r.multiplicity = std::move(cov->multiplicity);
  r.max_multiplicity = r.multiplicity.size() - 1;
  r.exact = r.uncovered_count == 0 && r.max_multiplicity == 1;
}

// Each class as given (`given`), with what the coverage says of it.
void fill_classes(Report* report, const Coverage& cov, std::span<const ResidueClass> given) {
  Report& r = *report;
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

void fill_subfamily(Report* report, Coverage* cov, std::span<const ResidueClass> given) {
  Report& r = *report;
  r.irredundant = std::move(cov->irredundant);
  std::vector<ResidueClass> kept;
  kept.reserve(r.irredundant.size());
  for (const uint64_t number : r.irredundant) kept.push_back(given[number - 1]);
  r.irredundant_text = candidate_text(r.cutoff, kept);
}

void fill_picture(Report* report, const Coverage& cov) {
  static_assert(static_cast<int>(Picture::Layout::power_grid) ==
                static_cast<int>(PictureLayout::power_grid));  // the same values, in order
  Picture& p = report->picture;
  p.layout = static_cast<Picture::Layout>(cov.picture.layout);
  p.row_values = cov.picture.row_values;
  p.column_values = cov.picture.column_values;
  p.rows = cov.picture.rows;
  p.columns = cov.picture.columns;
  p.bins.reserve(cov.picture.bins.size());
  for (const BinCount& b : cov.picture.bins) {
    p.bins.push_back({b.residues, b.uncovered, b.least, b.most, b.total});
  }
}

// What the report can do beyond the verdict: analyse the family only when every class is
// held with its period (a too costly check leaves the analysis too costly as well).
Analysis reach(const CheckedFamily& family) {
  if (family.verdict.rule == Rule::too_costly) return Analysis::too_costly;
  switch (family.held) {
    case CheckedFamily::Held::none:
      return Analysis::verdict_only;
    case CheckedFamily::Held::over_limit:
      return Analysis::period_too_large;
    case CheckedFamily::Held::out_of_memory:
      return Analysis::out_of_memory;
    case CheckedFamily::Held::all:
      break;
  }
  return family.classes.empty() ? Analysis::verdict_only : Analysis::analysed;
}

// Fills the analysis of `report` from a family held whole; too costly when the coverage
// cannot be counted within the report's bound.
Analysis analyse(Report* report, const CheckedFamily& family, const ReportOptions& options) {
  const std::span<const ResidueClass> given = family.classes;
  std::vector<ResidueClass> classes(given.begin(), given.end());
  for (ResidueClass& c : classes) c.residue %= c.modulus;
  // The counter numbers classes in 32 bits.
  if (classes.size() >= (size_t{1} << 32)) return Analysis::too_costly;
  // Between its steps a report asks whether to stop too: each costs time in the number of
  // classes, which may be millions, with no poll of its own. A stopped report is never read.
  if (cancel_requested()) return Analysis::too_costly;
  std::optional<Coverage> counted = bounded_coverage(classes, family.period, options);
  if (!counted || cancel_requested()) return Analysis::too_costly;
  for (const BrokenRule& b : family.broken) report->rule_breaks.push_back({b.rule, b.classes});
  fill_family(report, classes, family.cutoff, family.period);
  const CoverageWanted wanted = wanted_of(options);
  unsigned held = 0;
  if (wanted.coverage) {
    fill_coverage(report, &*counted);
    held |= static_cast<unsigned>(Figures::coverage);
  }
  if (wanted.classes) {
    if (cancel_requested()) return Analysis::too_costly;
    fill_classes(report, *counted, given);
    held |= static_cast<unsigned>(Figures::classes);
  }
  if (wanted.subfamily) {
    if (report->covers) fill_subfamily(report, &*counted, given);
    held |= static_cast<unsigned>(Figures::subfamily);
  }
  if (wanted.picture) {
    fill_picture(report, *counted);
    held |= static_cast<unsigned>(Figures::picture);
  }
  report->figures = static_cast<Figures>(held);
  return Analysis::analysed;
}

}  // namespace

CheckedFamily check_for_report(std::string_view bytes, const Limits& limits) {
  return check_family_text(bytes, limits, Admission::Mode::lenient);
}

Report report_family(const CheckedFamily& family, const ReportOptions& options) {
  Report r;
  r.verdict = family.verdict;
  r.analysis = reach(family);
  // The refusal names the period of the classes up to the first beyond the limit; the
  // family's own period goes beside it.
  if (r.analysis == Analysis::period_too_large) r.period = family.full_period;
  if (r.analysis != Analysis::analysed || cancel_requested()) return r;
  try {
    r.analysis = analyse(&r, family, options);
  } catch (const std::bad_alloc&) {
    // The verdict stands; whatever the analysis filled in goes.
    Report bare;
    bare.verdict = std::move(r.verdict);
    bare.analysis = Analysis::out_of_memory;
    r = std::move(bare);
  }
  return r;
}

Report report_text(std::string_view bytes, const ReportOptions& options) {
  const CancelScope scope(options.cancel);
  Report r = report_family(check_for_report(bytes, options), options);
  if (scope.fired()) return cancelled_report();
  return r;
}

Report report_classes(u128 cutoff, std::span<const ResidueClass> classes,
                      const ReportOptions& options) {
  const CancelScope scope(options.cancel);
  Report r = report_family(check_family_classes(cutoff, classes, options, Admission::Mode::lenient),
                           options);
  if (scope.fired()) return cancelled_report();
  return r;
}

}  // namespace amberlode

// The report of a family: the command's verdict, then, when the command refuses the
// family for nothing but the rules it can see through (order and distinctness of moduli,
// the cutoff, a modulus of 1, a residue not below its modulus), the family read again in
// full and its coverage counted over the period.
#include <amberlode/amberlode.h>

#include <new>
#include <optional>

#include "base/arith.h"
#include "base/utf8.h"
#include "candidate/reader.h"
#include "verify/admission.h"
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

// The decimal form of num / den rounded to six places (half up): num < 2^92 here, so
// num * 10^6 fits 128 bits.
std::string decimal_fraction(u128 num, u128 den) {
  constexpr u128 SCALE = 1000000;
  const u128 v = (num * SCALE + den / 2) / den;
  std::string frac = to_decimal(v % SCALE);
  return to_decimal(v / SCALE) + "." + std::string(6 - frac.size(), '0') + frac;
}

// Fills the analysis of `report` from the classes; leaves it unanalysed when a class has
// modulus 0 or the period overflows or exceeds the limit.
void analyse(Report* report, u128 cutoff, std::span<const ResidueClass> given,
             const ReportOptions& options) {
  if (given.empty()) return;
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
    if (__builtin_mul_overflow(q, c.modulus, &period) || period > SAFETY_LIMIT) return;
  }
  const Rule rules[4] = {Rule::modulus_too_small, Rule::not_increasing, Rule::above_cutoff,
                         Rule::not_canonical};
  for (int b = 0; b < 4; ++b) {
    if (!broken[b].empty()) report->rule_breaks.push_back({rules[b], std::move(broken[b])});
  }

  Coverage cov = analyse_coverage(classes, period, options.holes,
                                  has_figures(options.figures, Figures::picture));

  Report& r = *report;
  r.count = classes.size();
  r.cutoff = cutoff;
  r.period = period;
  r.least_modulus = classes[0].modulus;
  r.largest_modulus = classes[0].modulus;
  u128 sum = 0;  // sum of L / n: below k * 10^8 < 2^91
  for (const ResidueClass& c : classes) {
    r.least_modulus = std::min(r.least_modulus, c.modulus);
    r.largest_modulus = std::max(r.largest_modulus, c.modulus);
    sum += period / c.modulus;
  }
  const u128 g = gcd_u128(sum, period);
  r.density_numerator = sum / g;
  r.density_denominator = period / g;
  r.density_decimal = decimal_fraction(sum, period);

  r.uncovered_count = cov.uncovered_count;
  r.covered_share = static_cast<double>(period - cov.uncovered_count) / static_cast<double>(period);
  r.first_holes = std::move(cov.first_holes);
  r.hole_period = cov.hole_period;
  r.hole_class_count = cov.hole_class_count;
  r.hole_classes = std::move(cov.hole_classes);
  r.multiplicity = std::move(cov.multiplicity);
  r.max_multiplicity = r.multiplicity.size() - 1;
  r.exact = r.uncovered_count == 0 && r.max_multiplicity == 1;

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
  r.covers = r.uncovered_count == 0;
  if (r.covers) {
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

}  // namespace

Report report_text(std::string_view bytes, const ReportOptions& options) {
  Report r = verdict_only(check_text(bytes));
  if (!analysable(r.verdict)) return r;
  try {
    u128 cutoff = 0;
    const std::optional<std::vector<ResidueClass>> classes = read_all_classes(bytes, &cutoff);
    if (classes) analyse_or_give_up(&r, cutoff, *classes, options);
  } catch (const std::bad_alloc&) {
    r.out_of_memory = true;
  }
  return r;
}

Report report_classes(u128 cutoff, std::span<const ResidueClass> classes,
                      const ReportOptions& options) {
  Report r = verdict_only(check_classes(cutoff, classes));
  if (analysable(r.verdict)) analyse_or_give_up(&r, cutoff, classes, options);
  return r;
}

}  // namespace amberlode

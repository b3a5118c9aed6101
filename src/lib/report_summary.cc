// The report as text for people: the verdict line first, then one aligned line per
// figure, then a table of the classes. A report that was not analysed is its verdict
// line alone.
#include <amberlode/amberlode.h>

#include <algorithm>

#include "lib/rule_name.h"

namespace amberlode {

namespace {

constexpr size_t LABEL_WIDTH = 14;

void field(std::string* out, std::string_view label, std::string_view value) {
  out->append(label);
  out->append(LABEL_WIDTH - label.size(), ' ');
  out->append(value);
  out->push_back('\n');
}

template <typename T, typename F>
std::string joined(const std::vector<T>& items, F each, std::string_view sep = ", ") {
  std::string s;
  for (size_t i = 0; i < items.size(); ++i) {
    if (i > 0) s += sep;
    s += each(items[i]);
  }
  return s;
}

std::string plural(uint64_t n, std::string_view one, std::string_view many) {
  return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

// 100 * part / whole, rounded down to two places and without trailing zeros: a share
// short of all never shows as 100%.
std::string percent(u128 part, u128 whole) {
  const u128 hundredths = part * 10000 / whole;
  std::string s = to_decimal(hundredths / 100);
  const auto frac = static_cast<unsigned>(hundredths % 100);
  if (frac != 0) {
    s += '.';
    s += std::to_string(frac / 10);
    if (frac % 10 != 0) s += std::to_string(frac % 10);
  }
  return s + "%";
}

std::string class_text(u128 residue, u128 modulus) {
  return to_decimal(residue) + " (mod " + to_decimal(modulus) + ")";
}

// A table with right-aligned columns.
std::string table(const std::vector<std::vector<std::string>>& rows) {
  std::vector<size_t> width(rows[0].size(), 0);
  for (const auto& row : rows) {
    for (size_t i = 0; i < row.size(); ++i) width[i] = std::max(width[i], row[i].size());
  }
  std::string out;
  for (const auto& row : rows) {
    std::string line;
    for (size_t i = 0; i < row.size(); ++i) {
      if (i > 0) line += "  ";
      line.append(width[i] - row[i].size(), ' ');
      line += row[i];
    }
    out += line + "\n";
  }
  return out;
}

}  // namespace

std::string report_summary(const Report& r) {
  std::string out = r.line;
  if (r.verdict.kind == Verdict::Kind::internal) out += "no verdict: " + r.verdict.reason + "\n";
  if (r.out_of_memory) out += "not analysed: out of memory\n";
  if (!r.analysed) return out;

  for (size_t i = 0; i < r.rule_breaks.size(); ++i) {
    const RuleBreak& b = r.rule_breaks[i];
    field(&out, i == 0 ? "rule breaks" : "",
          std::string(rule_name(b.rule)) + ": " + (b.classes.size() == 1 ? "class " : "classes ") +
              joined(b.classes, [](uint64_t n) { return std::to_string(n); }));
  }
  field(&out, "family",
        plural(r.count, "class", "classes") + ", cutoff " + to_decimal(r.cutoff) + ", period " +
            to_decimal(r.period) + ", moduli " + to_decimal(r.least_modulus) + " to " +
            to_decimal(r.largest_modulus));
  std::string density = "sum of 1/n = " + to_decimal(r.density_numerator);
  if (r.density_denominator != 1) {
    density += '/';
    density += to_decimal(r.density_denominator);
  }
  field(&out, "density", density + " = " + r.density_decimal);

  std::string uncovered = to_decimal(r.uncovered_count) + " of " + to_decimal(r.period) +
                          " residues (" + percent(r.period - r.uncovered_count, r.period) +
                          " covered)";
  field(&out, "uncovered", uncovered);
  if (r.uncovered_count > 0) {
    const auto dec = [](u128 v) { return to_decimal(v); };
    std::string holes = joined(r.first_holes, dec);
    if (r.first_holes.size() < r.uncovered_count) holes += (holes.empty() ? "..." : ", ...");
    field(&out, "first holes", holes);
    std::string classes =
        joined(r.hole_classes, [&](u128 a) { return class_text(a, r.hole_period); });
    if (r.hole_classes.size() < r.hole_class_count) {
      classes += (classes.empty() ? "..." : ", ...");
    }
    field(&out, "holes as",
          plural(r.hole_class_count, "class", "classes") + " modulo " + to_decimal(r.hole_period) +
              (classes.empty() ? "" : ": ") + classes);
  }

  std::string mult;
  for (size_t m = 0; m < r.multiplicity.size(); ++m) {
    if (r.multiplicity[m] == 0) continue;
    if (!mult.empty()) mult += ", ";
    mult += std::to_string(m) + "x " + std::to_string(r.multiplicity[m]);
  }
  field(&out, "multiplicity",
        mult + " (largest " + std::to_string(r.max_multiplicity) +
            (r.exact ? ", an exact cover)" : ")"));
  field(&out, "inessential",
        r.inessential.empty()
            ? "none"
            : joined(
                  r.inessential, [](uint64_t n) { return std::to_string(n); }, " "));
  if (r.covers) {
    field(&out, "irredundant",
          joined(
              r.irredundant, [](uint64_t n) { return std::to_string(n); }, " ") +
              (r.irredundant.size() == r.count ? " (every class)" : ""));
  }

  std::vector<std::vector<std::string>> rows = {
      {"class", "modulus", "residue", "private", "witness", "within", "shrinks to"}};
  for (const ClassReport& c : r.classes) {
    rows.push_back({std::to_string(c.number), to_decimal(c.modulus), to_decimal(c.residue),
                    std::to_string(c.private_count), c.has_witness ? to_decimal(c.witness) : "-",
                    c.contained_in == 0 ? "-" : std::to_string(c.contained_in),
                    c.shrinkable ? class_text(c.shrink_residue, c.shrink_modulus) : "-"});
  }
  out += '\n';
  out += table(rows);
  return out;
}

}  // namespace amberlode

// The report as text for people: the verdict line first, then one aligned line per
// figure, then a table of the classes; a group of figures the report does not hold is
// not printed. A report that was not analysed is its verdict line alone.
#include <amberlode/amberlode.h>

#include <algorithm>

#include "lib/rule_name.h"

namespace amberlode {

namespace {

constexpr size_t LABEL_WIDTH = 14;
// Lines are wrapped to a terminal's 80 columns; a list whose length the family decides
// (not the caller) is cut to MAX_LIST_LINES lines, the rest counted and left to the JSON.
constexpr size_t WIDTH = 80;
constexpr size_t MAX_LIST_LINES = 4;

// The lines of the pieces joined by spaces and broken only between pieces, every line but
// the first indented to the label's width; a piece longer than a line stands alone.
std::vector<std::string> wrap(const std::vector<std::string>& pieces) {
  std::vector<std::string> lines(1);
  for (const std::string& piece : pieces) {
    std::string& line = lines.back();
    if (!line.empty() && LABEL_WIDTH + line.size() + 1 + piece.size() > WIDTH) {
      lines.push_back(piece);
    } else {
      if (!line.empty()) line += ' ';
      line += piece;
    }
  }
  return lines;
}

void field_lines(std::string* out, std::string_view label, const std::vector<std::string>& lines) {
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string_view head = i == 0 ? label : "";
    out->append(head);
    out->append(LABEL_WIDTH - head.size(), ' ');
    out->append(lines[i]);
    out->push_back('\n');
  }
}

std::vector<std::string> words(std::string_view text) {
  std::vector<std::string> out;
  size_t at = 0;
  while (at <= text.size()) {
    const size_t end = std::min(text.find(' ', at), text.size());
    if (end > at) out.emplace_back(text.substr(at, end - at));
    at = end + 1;
  }
  return out;
}

// A field of one figure, never broken: at most a few numbers, each at most 39 digits.
void field(std::string* out, std::string_view label, std::string_view value) {
  field_lines(out, label, {std::string(value)});
}

// A field that is a list: `head`, the items (each but the last followed by `sep`, "," or
// ""), then `tail`. With `abridge`, a list that would take more than MAX_LIST_LINES lines
// shows as many items as fit, then how many more there are.
void list_field(std::string* out, std::string_view label, std::string_view head,
                const std::vector<std::string>& items, std::string_view sep, std::string_view tail,
                bool abridge) {
  const auto pieces = [&](size_t shown) {
    std::vector<std::string> p = words(head);
    for (size_t i = 0; i < shown; ++i) {
      p.push_back(items[i] + std::string(i + 1 < items.size() ? sep : ""));
    }
    if (shown < items.size()) {
      p.emplace_back("...");
      // Appended piece by piece: g++ 12 at -O3 warns falsely on "(" + std::to_string(...).
      std::string more = "(";
      more += std::to_string(items.size() - shown);
      more += " more: see --json)";
      for (std::string& w : words(more)) p.push_back(std::move(w));
    }
    for (std::string& w : words(tail)) p.push_back(std::move(w));
    return p;
  };
  std::vector<std::string> lines = wrap(pieces(items.size()));
  if (abridge && lines.size() > MAX_LIST_LINES) {
    // No more items than fill MAX_LIST_LINES lines can be shown; fewer, to leave room for
    // the count and the tail.
    size_t shown = 0;
    for (size_t used = 0; shown < items.size(); ++shown) {
      used += items[shown].size() + sep.size() + 1;
      if (used > MAX_LIST_LINES * (WIDTH - LABEL_WIDTH)) break;
    }
    do {
      lines = wrap(pieces(shown));
    } while (lines.size() > MAX_LIST_LINES && shown-- > 0);
  }
  field_lines(out, label, lines);
}

std::vector<std::string> numbers(const std::vector<uint64_t>& values) {
  std::vector<std::string> out;
  out.reserve(values.size());
  for (const uint64_t v : values) out.push_back(std::to_string(v));
  return out;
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

bool held(const Report& r, Figures group) { return has_any_figures(r.figures, group); }

// The coverage figures: the uncovered count and share, the holes, the multiplicities.
void coverage_fields(std::string* out, const Report& r) {
  std::string uncovered = to_decimal(r.uncovered_count) + " of " + to_decimal(r.period) +
                          " residues (" + percent(r.period - r.uncovered_count, r.period) +
                          " covered)";
  field(out, "uncovered", uncovered);
  if (r.uncovered_count > 0) {
    // As many as the caller asked for: wrapped, never cut.
    std::vector<std::string> holes;
    for (const u128 h : r.first_holes) holes.push_back(to_decimal(h));
    if (r.first_holes.size() < r.uncovered_count) holes.emplace_back("...");
    list_field(out, "first holes", "", holes, ",", "", false);
    std::vector<std::string> classes;
    for (const u128 a : r.hole_classes) classes.push_back(class_text(a, r.hole_period));
    if (r.hole_classes.size() < r.hole_class_count) classes.emplace_back("...");
    list_field(out, "holes as",
               plural(r.hole_class_count, "class", "classes") + " modulo " +
                   to_decimal(r.hole_period) + (classes.empty() ? "" : ":"),
               classes, ",", "", false);
  }

  std::vector<std::string> mult;
  for (size_t m = 0; m < r.multiplicity.size(); ++m) {
    if (r.multiplicity[m] == 0) continue;
    mult.push_back(std::to_string(m) + "x " + std::to_string(r.multiplicity[m]));
  }
  list_field(
      out, "multiplicity", "", mult, ",",
      "(largest " + std::to_string(r.max_multiplicity) + (r.exact ? ", an exact cover)" : ")"),
      true);
}

}  // namespace

std::string report_summary(const Report& r) {
  std::string out = verdict_line(r.verdict);
  if (r.verdict.kind == Verdict::Kind::internal) out += "no verdict: " + r.verdict.reason + "\n";
  if (r.analysis == Analysis::out_of_memory) out += "not analysed: out of memory\n";
  if (r.analysis == Analysis::too_costly) {
    out += "not analysed: the analysis would cost more than the work budget\n";
  }
  if (r.analysis == Analysis::period_too_large && r.period != 0) {
    out += "not analysed: the family's period " + to_decimal(r.period) +
           " is above the period limit\n";
  }
  if (r.analysis != Analysis::analysed) return out;

  for (size_t i = 0; i < r.rule_breaks.size(); ++i) {
    const RuleBreak& b = r.rule_breaks[i];
    list_field(
        &out, i == 0 ? "rule breaks" : "",
        std::string(rule_name(b.rule)) + ": " + (b.classes.size() == 1 ? "class" : "classes"),
        numbers(b.classes), ",", "", true);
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

  if (held(r, Figures::coverage)) coverage_fields(&out, r);
  if (held(r, Figures::classes)) {
    if (r.inessential.empty()) {
      field(&out, "inessential", "none");
    } else {
      list_field(&out, "inessential", "", numbers(r.inessential), "", "", true);
    }
  }
  if (held(r, Figures::subfamily) && r.covers) {
    list_field(&out, "irredundant", "", numbers(r.irredundant), "",
               r.irredundant.size() == r.count ? "(every class)" : "", true);
  }

  if (!held(r, Figures::classes)) return out;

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

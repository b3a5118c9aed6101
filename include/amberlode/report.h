// The report of a family: its verdict, coverage, classes and irredundant subfamily.
#pragma once

// Below C++20 nothing here compiles: one clear error instead, however many of the
// library's headers are included.
#if __cplusplus < 202002L
#ifndef AMBERLODE_BELOW_CXX20
#define AMBERLODE_BELOW_CXX20
#error \
    "amberlode needs C++20 or later: compile with -std=c++20 (CMake's amberlode targets ask for it)"
#endif
#else

#include <amberlode/types.h>

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace amberlode {

// The report: what a researcher asks of a family around its verdict. Residues are taken
// modulo the common period L; classes are numbered from 1 in file order.

// The groups of figures a report can hold; a caller that needs only some asks for those
// and pays for those alone. Bit values are append-only (they are ABI, JSON and Python names).
// What each costs, on the heavy families of the benchmark (L near 10^8, up to 767
// classes): the coverage figures a few ms through the counting split, the classes and the
// subfamily tens of ms, the picture a marking of every residue (about a second and 2
// bytes a residue).
enum class Figures : unsigned {
  coverage = 1,   // uncovered count, covered share, first holes, hole period and classes,
                  // multiplicities, the exact flag, whether the family covers
  classes = 2,    // per class: private count, witness, containment, shrink; inessential
  subfamily = 4,  // the irredundant subfamily (implies the coverage figures)
  picture = 8,    // the data the SVG picture is drawn from
  all = 15,
  none = 0,
};
constexpr Figures operator|(Figures a, Figures b) {
  return static_cast<Figures>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
// What a report computes unless told: the groups its text and JSON show. The picture's
// figures are computed when a picture is asked for.
inline constexpr Figures DEFAULT_FIGURES =
    Figures::coverage | Figures::classes | Figures::subfamily;

// Whether `set` holds any of the groups in `wanted`.
constexpr bool has_any_figures(Figures set, Figures wanted) {
  return (static_cast<unsigned>(set) & static_cast<unsigned>(wanted)) != 0;
}

// The limits (types.h) are the check's: the verdict is the check's under them.
struct ReportOptions : Limits {
  // How many holes, and how many residue classes of the uncovered set, are listed.
  size_t holes = 10;
  Figures figures = DEFAULT_FIGURES;
};

// How far a report went beyond its verdict. Values are append-only (ABI, JSON and Python
// names).
enum class Analysis {
  analysed,          // the figures asked for are computed
  verdict_only,      // the family breaks a rule the report does not read past, or has no
                     // class: the verdict alone
  period_too_large,  // the common period is above the period limit: the verdict alone
  too_costly,        // the analysis would cost more than the work budget: the verdict alone
  out_of_memory,     // the analysis ran out of memory: the verdict alone
};

// One class of the family, as the report sees it.
struct ClassReport {
  uint64_t number = 0;  // from 1, in file order
  u128 modulus = 0;
  u128 residue = 0;  // as given; the analysis takes it modulo `modulus`
  // Residues modulo L that this class alone covers, and the smallest of them.
  uint64_t private_count = 0;
  bool has_witness = false;
  u128 witness = 0;
  // A class of the family that contains this one (every residue of this one lies in it),
  // the first such in file order, or 0.
  uint64_t contained_in = 0;
  // The private residues all lie in shrink_residue (mod shrink_modulus): shrink_modulus is
  // gcd(L, their differences), a multiple of `modulus`, and shrink_residue the witness
  // reduced modulo it, so the subclass is canonical; both 0 without a witness.
  // `shrinkable` when that modulus is a proper multiple of `modulus`: the class can be
  // replaced by that subclass and the family still covers.
  bool shrinkable = false;
  u128 shrink_residue = 0;
  u128 shrink_modulus = 0;
};

// One rule of the command that the family breaks, with every class that breaks it. Only
// modulus_too_small (a modulus of 1), not_increasing, above_cutoff and not_canonical are
// analysed through; anything else ends the report with the verdict alone.
struct RuleBreak {
  Verdict::Rule rule = Verdict::Rule::none;
  std::vector<uint64_t> classes;
};

// The data the SVG picture is drawn from, counted with Figures::picture for periods up to
// 100000000. The residues modulo L are laid out on a line (L <= 2048) or a grid, and
// gathered into bins: one per residue on the line, at most 64 per axis on a grid.
struct PictureBin {
  uint64_t residues = 0;   // residues in the bin
  uint64_t uncovered = 0;  // of them uncovered
  uint64_t least = 0;      // the least multiplicity of a covered residue in it, else 0
  uint64_t most = 0;       // the largest multiplicity of a residue in it (a multiplicity
                           // above 65535 counts as 65535 in the picture)
  uint64_t total = 0;      // the sum of their multiplicities
};

struct Picture {
  // Where residue r lies: its row value y and column value x. Values are append-only.
  enum class Layout {
    none,        // no picture: not asked for, or the period is above 100000000
    line,        // y = 0, x = r
    grid,        // y = r mod row_values, x = r mod column_values: coprime, product L
    power_grid,  // y = r div column_values, x = r mod column_values: L a prime power
  };
  Layout layout = Layout::none;
  uint64_t row_values = 0;  // y takes the values 0 .. row_values - 1, x 0 .. column_values - 1
  uint64_t column_values = 0;
  // Bins per axis: value y lies in row bin y * rows / row_values, x in column bin
  // x * columns / column_values.
  uint32_t rows = 0;
  uint32_t columns = 0;
  std::vector<PictureBin> bins;  // rows * columns, row by row
};

struct Report {
  Verdict verdict;  // exactly the command's; its line is verdict_line(verdict)

  // Unless `analysed`, only the verdict above is set.
  Analysis analysis = Analysis::verdict_only;
  // The groups of figures the report holds: those asked for (the subfamily brings the
  // coverage figures), none unless analysed. The members of a group it does not hold keep
  // their empty values and mean nothing: the JSON leaves them out, Python gives None, and
  // the text does not print them.
  Figures figures = Figures::none;
  std::vector<RuleBreak> rule_breaks;

  // The family.
  uint64_t count = 0;  // k
  u128 cutoff = 0;     // x
  // L; also set with Analysis::period_too_large, as the family's own period (the refusal
  // names the period of the classes up to the first beyond the limit), 0 when it exceeds
  // 128 bits or a class cannot be read.
  u128 period = 0;
  u128 least_modulus = 0;
  u128 largest_modulus = 0;
  // The sum of 1/n over the classes, reduced, and as a decimal.
  u128 density_numerator = 0;
  u128 density_denominator = 1;
  std::string density_decimal;

  // Coverage.
  uint64_t uncovered_count = 0;
  double covered_share = 0;
  std::vector<u128> first_holes;  // the smallest uncovered residues, up to `holes`
  // The uncovered set as classes r (mod hole_period), with hole_period the least divisor
  // d of L under whose addition the set is invariant (1 when nothing is uncovered).
  u128 hole_period = 1;
  uint64_t hole_class_count = 0;
  std::vector<u128> hole_classes;  // the residues r, smallest first, up to `holes`

  // Multiplicity: multiplicity[m] residues are covered exactly m times, for m up to
  // max_multiplicity (exact even above 65535, which repeated classes can reach).
  std::vector<uint64_t> multiplicity;
  uint64_t max_multiplicity = 0;
  bool exact = false;  // every residue covered exactly once

  std::vector<ClassReport> classes;
  std::vector<uint64_t> inessential;  // every class with no residue of its own

  // When the family covers: the irredundant subfamily left by dropping the first
  // inessential class and checking again until none is left, as class numbers and as the
  // text of a candidate file.
  bool covers = false;
  std::vector<uint64_t> irredundant;
  std::string irredundant_text;

  Picture picture;
};

// The report of a candidate file's content, or of classes given as numbers (as for
// check_text and check_classes). Like the checks they do no I/O and keep no state.
AMBERLODE_API Report report_text(std::string_view bytes, const ReportOptions& options = {});
AMBERLODE_API Report report_classes(u128 cutoff, std::span<const ResidueClass> classes,
                                    const ReportOptions& options = {});

// The report as JSON (the schema is doc/report-schema.json: the members are the fields
// above with the same names, every u128 a string of decimal digits, and, when the caller
// gives one, `status`, the exit status of the command that printed it: amberlode-report
// writes its own), as aligned text for people (the verdict line first; the verdict line
// alone when not analysed), and as an SVG picture.
AMBERLODE_API std::string report_json(const Report& report,
                                      std::optional<int> status = std::nullopt);
AMBERLODE_API std::string report_summary(const Report& report);
AMBERLODE_API std::string report_svg(const Report& report);

}  // namespace amberlode

#endif  // C++20

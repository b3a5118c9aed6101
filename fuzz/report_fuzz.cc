// Fuzz target: the report. Each input is used twice.
//
// As candidate text (when it is valid UTF-8): the report's line and status must be the
// check's, a report is analysed only for a verdict the report sees through, and its
// three renderings must be whole documents that start as they should.
//
// As a recipe for a family over a small period: byte pairs choose divisors (now and then
// 1, or a class seen before, so that moduli repeat) and residues. The report of the
// family is compared with the literal definitions, counted residue by residue: the
// multiplicities, the holes and their least period, each class's private residues,
// witness, spread and container, and, when the family covers, the subfamily left by
// dropping the first inessential class again and again.
#include <amberlode/amberlode.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/utf8.h"
#include "candidate/number.h"
#include "candidate/token_stream.h"
#include "fuzz_support.h"
#include "oracle/literal_coverage.h"

namespace amberlode::fuzz {
namespace {

constexpr uint32_t PERIODS[] = {12, 24, 30, 36, 48, 60, 64, 72, 90, 120, 180, 210, 360, 720};
constexpr size_t MAX_CLASSES = 24;
constexpr u128 MAX_TEXT_PERIOD = u128{1} << 20;

UNINSTRUMENTED void check_text_report(std::string_view text) {
  if (!is_valid_utf8(text)) return;
  // The check reserves room for the count first. A count larger than the text cannot be
  // met, and reserving it would only measure the allocator.
  TokenStream tokens(text);
  tokens.next_token();
  const std::optional<std::string_view> count = tokens.next_token();
  const std::optional<u128> k = count ? parse_decimal(*count) : std::nullopt;
  if (k && *k > text.size()) return;
  const Verdict v = check_text(text);
  // A long admitted period costs 2 bytes per residue and a second or so: not per input.
  if (v.period > MAX_TEXT_PERIOD) return;
  const Report r = report_text(text);
  require(verdict_line(r.verdict) == verdict_line(v), "report line is the check's", text);
  require(r.verdict.rule == v.rule && r.verdict.class_number == v.class_number,
          "report verdict is the check's", text);
  using Rule = Verdict::Rule;
  const bool seen_through = v.kind == Verdict::Kind::pass || v.rule == Rule::uncovered ||
                            v.rule == Rule::not_minimal || v.rule == Rule::modulus_too_small ||
                            v.rule == Rule::not_increasing || v.rule == Rule::above_cutoff ||
                            v.rule == Rule::not_canonical;
  require(r.analysis != Analysis::analysed || seen_through,
          "only a verdict seen through is analysed", text);
  if (v.kind == Verdict::Kind::pass || v.rule == Rule::uncovered || v.rule == Rule::not_minimal) {
    require(r.analysis == Analysis::analysed, "a family the check admits is analysed", text);
    require(r.rule_breaks.empty(), "an admitted family breaks no rule", text);
    require(r.covers == (v.rule != Rule::uncovered), "covers as the check says", text);
    if (v.rule != Rule::uncovered) {
      require(r.inessential.empty() == (v.kind == Verdict::Kind::pass),
              "inessential classes as the check says", text);
    }
    if (v.rule == Rule::uncovered) {
      require(!r.first_holes.empty() && r.first_holes[0] == v.residue, "first hole", text);
    }
    if (r.covers) {
      require(check_text(r.irredundant_text).kind == Verdict::Kind::pass,
              "the subfamily of an admitted cover passes", r.irredundant_text);
    }
  }
  const std::string json = report_json(r, r.verdict.kind == Verdict::Kind::pass ? 0 : 1);
  require(json.size() > 2 && json.front() == '{' && json.substr(json.size() - 2) == "}\n",
          "JSON is one object", json);
  require(report_summary(r).rfind(verdict_line(r.verdict), 0) == 0, "summary starts with the line",
          text);
  if (r.analysis == Analysis::analysed && r.period <= 4096) {
    const std::string svg = report_svg(r);
    require(svg.size() > 7 && svg.substr(svg.size() - 7) == "</svg>\n", "SVG is whole", text);
  }
}

UNINSTRUMENTED void check_recipe(const uint8_t* data, size_t size) {
  if (size < 3) return;
  const uint32_t period = PERIODS[data[0] % std::size(PERIODS)];
  std::vector<uint32_t> divisors;
  for (uint32_t d = 2; d <= period; ++d) {
    if (period % d == 0) divisors.push_back(d);
  }
  std::vector<ResidueClass> classes;
  for (size_t i = 1; i + 1 < size && classes.size() < MAX_CLASSES; i += 2) {
    const uint8_t pick = data[i];
    if (pick == 0xFF && !classes.empty()) {
      classes.push_back(classes[data[i + 1] % classes.size()]);
      continue;
    }
    const uint32_t n = pick == 0xFE ? 1 : divisors[pick % divisors.size()];
    classes.push_back({n, data[i + 1] % n});
  }
  if (classes.empty()) return;
  ReportOptions all;
  all.figures = Figures::all;
  const Report r = report_classes(period, classes, all);
  require(r.analysis == Analysis::analysed, "a recipe family is analysed");
  const oracle::LiteralCoverage want = oracle::literal_coverage(classes, r.period, 10);
  require(r.multiplicity == want.multiplicity, "multiplicity by counting");
  require(r.first_holes == want.first_holes, "first holes");
  require(r.hole_period == want.hole_period, "least hole period");
  // The picture of a period this short is a line, one bin per residue.
  const auto l = static_cast<uint32_t>(r.period);
  bool line = r.picture.layout == Picture::Layout::line && r.picture.bins.size() == l;
  for (uint32_t x = 0; x < l && line; ++x) {
    uint64_t m = 0;
    for (const ResidueClass& c : classes) m += x % c.modulus == c.residue;
    const PictureBin& b = r.picture.bins[x];
    line =
        b.residues == 1 && b.uncovered == (m == 0) && b.most == m && b.least == m && b.total == m;
  }
  require(line, "the picture's bins by counting");
  for (size_t i = 0; i < classes.size(); ++i) {
    const ClassReport& c = r.classes[i];
    const oracle::LiteralClass& k = want.classes[i];
    require(c.private_count == k.private_count, "private residues");
    require(k.private_count == 0 || (c.witness == k.witness && c.shrink_modulus == k.spread &&
                                     c.shrink_residue == k.witness % k.spread),
            "witness and spread");
    require(c.contained_in == k.contained_in, "container");
  }
  if (want.uncovered_count != 0) return;
  require(r.irredundant == want.irredundant, "subfamily by repeated checks");
}

}  // namespace
}  // namespace amberlode::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace amberlode::fuzz;
  check_text_report(std::string_view(reinterpret_cast<const char*>(data), size));
  check_recipe(data, size);
  return 0;
}

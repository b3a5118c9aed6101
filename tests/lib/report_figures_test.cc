// Each subset of the figure groups against the report with all of them, member by member:
// a group held is the full report's, a group not held keeps its empty values and is left
// out of the JSON and the text, never given as a count that was not made.
#include <amberlode/amberlode.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace amberlode {
namespace {

std::string decimals(const std::vector<u128>& values) {
  std::string out;
  for (const u128 v : values) out += to_decimal(v) + ",";
  return out;
}

std::string numbers(const std::vector<uint64_t>& values) {
  std::string out;
  for (const uint64_t v : values) out += std::to_string(v) + ",";
  return out;
}

// Every member of the report in plain text, by the group it belongs to (none: always).
std::map<std::string, std::map<std::string, std::string>> members(const Report& r) {
  std::map<std::string, std::map<std::string, std::string>> m;
  m["none"] = {{"line", verdict_line(r.verdict)},
               {"count", std::to_string(r.count)},
               {"cutoff", to_decimal(r.cutoff)},
               {"period", to_decimal(r.period)},
               {"moduli", to_decimal(r.least_modulus) + " " + to_decimal(r.largest_modulus)},
               {"density", to_decimal(r.density_numerator) + "/" +
                               to_decimal(r.density_denominator) + " " + r.density_decimal},
               {"rule_breaks", std::to_string(r.rule_breaks.size())}};
  m["coverage"] = {{"uncovered_count", std::to_string(r.uncovered_count)},
                   {"covered_share", std::to_string(r.covered_share)},
                   {"first_holes", decimals(r.first_holes)},
                   {"hole_period", to_decimal(r.hole_period)},
                   {"hole_class_count", std::to_string(r.hole_class_count)},
                   {"hole_classes", decimals(r.hole_classes)},
                   {"multiplicity", numbers(r.multiplicity)},
                   {"max_multiplicity", std::to_string(r.max_multiplicity)},
                   {"exact", std::to_string(r.exact)},
                   {"covers", std::to_string(r.covers)}};
  std::string classes;
  for (const ClassReport& c : r.classes) {
    classes += std::to_string(c.number) + " " + to_decimal(c.modulus) + " " +
               to_decimal(c.residue) + " " + std::to_string(c.private_count) + " " +
               std::to_string(c.has_witness) + " " + to_decimal(c.witness) + " " +
               std::to_string(c.contained_in) + " " + std::to_string(c.shrinkable) + " " +
               to_decimal(c.shrink_residue) + " " + to_decimal(c.shrink_modulus) + ";";
  }
  m["classes"] = {{"classes", classes}, {"inessential", numbers(r.inessential)}};
  m["subfamily"] = {{"irredundant", numbers(r.irredundant)},
                    {"irredundant_text", r.irredundant_text}};
  std::string bins;
  for (const PictureBin& b : r.picture.bins) {
    bins += std::to_string(b.residues) + " " + std::to_string(b.uncovered) + " " +
            std::to_string(b.least) + " " + std::to_string(b.most) + " " + std::to_string(b.total) +
            ";";
  }
  m["picture"] = {
      {"layout", std::to_string(static_cast<int>(r.picture.layout))},
      {"shape", std::to_string(r.picture.row_values) + " " +
                    std::to_string(r.picture.column_values) + " " + std::to_string(r.picture.rows) +
                    " " + std::to_string(r.picture.columns)},
      {"bins", bins}};
  return m;
}

const std::map<std::string, Figures> GROUPS = {{"coverage", Figures::coverage},
                                               {"classes", Figures::classes},
                                               {"subfamily", Figures::subfamily},
                                               {"picture", Figures::picture}};

// JSON members of each group, one a group (the others go with it).
const std::map<std::string, std::string> JSON_MEMBER = {{"coverage", "\"uncovered_count\""},
                                                        {"classes", "\"inessential\""},
                                                        {"subfamily", "\"irredundant\""},
                                                        {"picture", "\"picture\""}};

TEST(ReportFigures, EverySubsetAgainstTheFullReport) {
  // A cover, a hole, rule breaks read past, a grid picture, and a period above 2^20 that
  // leaves every residue but one uncovered.
  const char* families[] = {"12 5 2 0 3 0 4 1 6 5 12 7", "12 4 2 0 3 0 4 1 6 5",
                            "12 4 2 0 2 1 4 5 3 0", "4096 2 3 0 4096 0",
                            "1048583 2 1048583 1 1048583 0"};
  const Report empty;
  const auto empty_members = members(empty);
  for (const char* family : families) {
    ReportOptions all;
    all.figures = Figures::all;
    const Report full = report_text(family, all);
    ASSERT_EQ(full.analysis, Analysis::analysed) << family;
    ASSERT_EQ(full.figures, Figures::all) << family;
    const auto want = members(full);
    for (unsigned set = 0; set <= static_cast<unsigned>(Figures::all); ++set) {
      SCOPED_TRACE(std::string(family) + ", figures " + std::to_string(set));
      ReportOptions options;
      options.figures = static_cast<Figures>(set);
      const Report r = report_text(family, options);
      ASSERT_EQ(r.analysis, Analysis::analysed);
      const auto got = members(r);
      const std::string json = report_json(r, 1);
      const std::string text = report_summary(r);
      EXPECT_EQ(got.at("none"), want.at("none"));
      for (const auto& [name, group] : GROUPS) {
        // The subfamily needs the coverage figures and brings them.
        const bool held =
            has_any_figures(options.figures, group) ||
            (group == Figures::coverage && has_any_figures(options.figures, Figures::subfamily));
        EXPECT_EQ(has_any_figures(r.figures, group), held) << name;
        EXPECT_EQ(got.at(name), held ? want.at(name) : empty_members.at(name)) << name;
        EXPECT_EQ(json.find(JSON_MEMBER.at(name)) != std::string::npos, held) << name;
      }
      const bool coverage = has_any_figures(r.figures, Figures::coverage);
      EXPECT_EQ(text.find("\nuncovered ") != std::string::npos, coverage);
      EXPECT_EQ(text.find("\nmultiplicity ") != std::string::npos, coverage);
      EXPECT_EQ(json.find("\"covers\"") != std::string::npos, coverage);
      EXPECT_EQ(text.find("\ninessential ") != std::string::npos,
                has_any_figures(r.figures, Figures::classes));
    }
  }
}

// Without the coverage figures a family that leaves residues uncovered is never said to
// cover: above 2^20 residues the classes alone do not count the holes.
TEST(ReportFigures, ClassesAloneSayNothingOfCoverage) {
  ReportOptions classes;
  classes.figures = Figures::classes;
  const Report r = report_text("1048583 1\n1048583 0\n", classes);
  EXPECT_EQ(r.figures, Figures::classes);
  const std::string json = report_json(r, 1);
  EXPECT_EQ(json.find("\"covers\""), std::string::npos) << json;
  EXPECT_EQ(json.find("\"uncovered_count\""), std::string::npos) << json;
  EXPECT_EQ(json.find("\"covered_share\""), std::string::npos) << json;
  EXPECT_EQ(report_summary(r).find("\nuncovered "), std::string::npos);
  const Report counted = report_text("1048583 1\n1048583 0\n");
  EXPECT_EQ(counted.uncovered_count, 1048582u);
  EXPECT_FALSE(counted.covers);
}

}  // namespace
}  // namespace amberlode

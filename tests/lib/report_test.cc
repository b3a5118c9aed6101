// The report as a library call: the figures of known families, the rule breaks it sees
// through, the refusals that leave the verdict alone, and its JSON, text and picture.
#include <amberlode/amberlode.h>
#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

namespace amberlode {
namespace {

using Rule = Verdict::Rule;

const std::string ERDOS = "12 5 2 0 3 0 4 1 6 5 12 7";

TEST(Report, ErdosFigures) {
  const Report r = report_text(ERDOS);
  EXPECT_EQ(r.verdict.kind, Verdict::Kind::pass);
  EXPECT_EQ(verdict_line(r.verdict), verdict_line(check_text(ERDOS)));
  ASSERT_EQ(r.analysis, Analysis::analysed);
  EXPECT_TRUE(r.rule_breaks.empty());
  EXPECT_EQ(r.count, 5u);
  EXPECT_EQ(r.period, 12u);
  EXPECT_EQ(r.least_modulus, 2u);
  EXPECT_EQ(r.largest_modulus, 12u);
  EXPECT_EQ(r.density_numerator, 4u);  // 1/2 + 1/3 + 1/4 + 1/6 + 1/12 = 16/12
  EXPECT_EQ(r.density_denominator, 3u);
  EXPECT_EQ(r.density_decimal, "1.333333");
  EXPECT_EQ(r.uncovered_count, 0u);
  EXPECT_EQ(r.covered_share, 1.0);
  EXPECT_EQ(r.hole_period, 1u);
  EXPECT_EQ(r.multiplicity, (std::vector<uint64_t>{0, 8, 4}));
  EXPECT_EQ(r.max_multiplicity, 2u);
  EXPECT_FALSE(r.exact);
  const uint64_t own[] = {4, 1, 1, 1, 1};
  const u128 witness[] = {2, 3, 1, 11, 7};
  const u128 shrink[] = {2, 12, 12, 12, 12};
  ASSERT_EQ(r.classes.size(), 5u);
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(r.classes[i].number, i + 1);
    EXPECT_EQ(r.classes[i].private_count, own[i]);
    EXPECT_EQ(r.classes[i].witness, witness[i]);
    EXPECT_EQ(r.classes[i].shrink_modulus, shrink[i]);
    EXPECT_EQ(r.classes[i].shrinkable, i == 1 || i == 2 || i == 3);
    EXPECT_EQ(r.classes[i].contained_in, 0u);
  }
  EXPECT_TRUE(r.inessential.empty());
  EXPECT_TRUE(r.covers);
  EXPECT_EQ(r.irredundant, (std::vector<uint64_t>{1, 2, 3, 4, 5}));
  EXPECT_EQ(r.irredundant_text, "12 5\n2 0\n3 0\n4 1\n6 5\n12 7\n");
}

// Every inessential class is listed, the subfamily drops them and passes the command.
TEST(Report, InessentialClassesAndSubfamily) {
  const std::string text = "12 7 2 0 3 0 4 1 5 0 6 5 8 1 12 7";
  const Report r = report_text(text);
  EXPECT_EQ(r.verdict.rule, Rule::not_minimal);
  EXPECT_EQ(r.verdict.kind, Verdict::Kind::fail);
  ASSERT_EQ(r.analysis, Analysis::analysed);
  EXPECT_EQ(r.inessential, (std::vector<uint64_t>{4, 6}));
  EXPECT_EQ(r.classes[5].contained_in, 3u);  // 1 (mod 8) lies in 1 (mod 4)
  EXPECT_EQ(r.irredundant, (std::vector<uint64_t>{1, 2, 3, 5, 7}));
  EXPECT_EQ(r.irredundant_text, "12 5\n2 0\n3 0\n4 1\n6 5\n12 7\n");
  EXPECT_EQ(check_text(r.irredundant_text).kind, Verdict::Kind::pass);
}

TEST(Report, HolesAsClassesUnderTheCap) {
  ReportOptions two;
  two.holes = 2;
  // 0 (mod 3), 0 (mod 4): uncovered 1, 2, 5, 7, 10, 11 modulo 12.
  Report r = report_text("12 2 3 0 4 0", two);
  EXPECT_EQ(r.verdict.rule, Rule::uncovered);
  EXPECT_EQ(r.uncovered_count, 6u);
  EXPECT_EQ(r.covered_share, 0.5);
  EXPECT_EQ(r.first_holes, (std::vector<u128>{1, 2}));
  EXPECT_EQ(r.hole_period, 12u);
  EXPECT_EQ(r.hole_class_count, 6u);
  EXPECT_EQ(r.hole_classes, (std::vector<u128>{1, 2}));
  EXPECT_FALSE(r.covers);
  EXPECT_TRUE(r.irredundant.empty());
  EXPECT_TRUE(r.irredundant_text.empty());
  // 0 (mod 2), 0 (mod 6), 2 (mod 6) over 6: the odd residues, one class modulo 2.
  ReportOptions none;
  none.holes = 0;
  r = report_text("6 3 2 0 6 0 6 2", none);
  EXPECT_EQ(r.uncovered_count, 3u);
  EXPECT_TRUE(r.first_holes.empty());
  EXPECT_EQ(r.hole_period, 2u);
  EXPECT_EQ(r.hole_class_count, 1u);
  EXPECT_TRUE(r.hole_classes.empty());
}

// Above 2^53 the share is the quotient rounded once, as a double states it in the JSON:
// for 0 (mod 536870929) and 0 (mod 2^31 - 1), 2684354575 of 1152921540577198063 residues
// are covered, where dividing the two counts as doubles gives 2.3283063769075785e-09.
TEST(Report, CoveredShareIsRoundedOnce) {
  ReportOptions wide;
  wide.period_limit = UINT64_MAX;
  const Report r = report_text("2147483647 2 536870929 0 2147483647 0", wide);
  ASSERT_EQ(r.analysis, Analysis::analysed);
  EXPECT_EQ(r.uncovered_count, 1152921540577198063u - 2684354575u);
  EXPECT_EQ(r.covered_share, 0x1.3fffff7680005p-29);
  EXPECT_NE(report_json(r, 1).find("\"covered_share\": 2.328306376907579e-09,"), std::string::npos);
}

// Copies of 0 (mod 3), then 1 (mod 2^26), analysed past their rule breaks over the period
// 3 * 2^26 (a period limit of 10^9): with 65536 copies a residue is held 65536 times,
// beyond 16-bit counts; with 65535 the copies and the last class reach 65536 together.
TEST(Report, CopiesCountedAtSixteenBitsAndBeyond) {
  ReportOptions options;
  options.period_limit = 1000000000;
  options.figures = Figures::coverage;
  for (const uint64_t copies : {65535u, 65536u}) {
    SCOPED_TRACE(copies);
    std::string text = "67108864 " + std::to_string(copies + 1);
    for (uint64_t i = 0; i < copies; ++i) text += " 3 0";
    text += " 67108864 1";
    const Report r = report_text(text, options);
    ASSERT_EQ(r.analysis, Analysis::analysed);
    EXPECT_EQ(r.period, 201326592u);
    EXPECT_EQ(r.uncovered_count, 134217726u);
    ASSERT_EQ(r.multiplicity.size(), copies + 2);
    EXPECT_EQ(r.multiplicity[0], 134217726u);
    EXPECT_EQ(r.multiplicity[1], 2u);
    EXPECT_EQ(r.multiplicity[copies], 67108863u);
    EXPECT_EQ(r.multiplicity[copies + 1], 1u);
    EXPECT_EQ(std::accumulate(r.multiplicity.begin(), r.multiplicity.end(), uint64_t{0}),
              201326592u);
  }
}

// Every residue of each of the 58 least divisors above 1 of 73513440, then 1 (mod 73513440):
// marking it would take about 61 passes over the period, beyond what the report ever marks,
// and a work budget of 1 leaves the count nothing, so the family is not analysed (rather
// than marked under a bound that has wrapped around).
TEST(Report, BeyondTheMarkingBoundIsNotAnalysed) {
  constexpr uint64_t PERIOD = 73513440;
  std::string classes;
  uint64_t k = 0;
  for (uint64_t d = 2, divisors = 0; divisors < 58; ++d) {
    if (PERIOD % d != 0) continue;
    ++divisors;
    for (uint64_t a = 0; a < d; ++a, ++k)
      classes += " " + std::to_string(d) + " " + std::to_string(a);
  }
  const std::string text = std::to_string(PERIOD) + " " + std::to_string(k + 1) + classes + " " +
                           std::to_string(PERIOD) + " 1";
  ReportOptions options;
  options.work_budget = 1;
  options.figures = Figures::coverage;
  const Report r = report_text(text, options);
  EXPECT_EQ(report_summary(r),
            "FAIL: moduli are not strictly increasing at class 2: 2 <= 2\n"
            "not analysed: the analysis would cost more than the work budget\n");
}

// The Sierpinski covering repeats the modulus 64: refused, and analysed all the same.
TEST(Report, RepeatedModulusIsAnalysed) {
  const Report r = report_text("64 7 2 1 4 2 8 4 16 8 32 16 64 32 64 0");
  EXPECT_EQ(verdict_line(r.verdict),
            "FAIL: moduli are not strictly increasing at class 7: 64 <= 64\n");
  ASSERT_EQ(r.analysis, Analysis::analysed);
  ASSERT_EQ(r.rule_breaks.size(), 1u);
  EXPECT_EQ(r.rule_breaks[0].rule, Rule::not_increasing);
  EXPECT_EQ(r.rule_breaks[0].classes, (std::vector<uint64_t>{7}));
  EXPECT_TRUE(r.exact);
  EXPECT_EQ(r.multiplicity, (std::vector<uint64_t>{0, 64}));
  EXPECT_EQ(r.density_numerator, 1u);
  EXPECT_EQ(r.density_denominator, 1u);
  EXPECT_EQ(r.irredundant.size(), 7u);
}

// A family refused for any one rule the report sees through is analysed all the same.
TEST(Report, EachRuleSeenThroughAsTheVerdictsOwn) {
  const struct {
    const char* text;
    Rule rule;
  } cases[] = {
      {"12 2 1 0 2 1", Rule::modulus_too_small},
      {"12 2 2 0 2 1", Rule::not_increasing},
      {"3 2 2 0 4 1", Rule::above_cutoff},
      {"2 1 2 2", Rule::not_canonical},
  };
  for (const auto& c : cases) {
    const Report r = report_text(c.text);
    EXPECT_EQ(r.verdict.rule, c.rule) << c.text;
    EXPECT_EQ(r.analysis, Analysis::analysed) << c.text;
    ASSERT_FALSE(r.rule_breaks.empty()) << c.text;
    EXPECT_EQ(r.rule_breaks.back().rule, c.rule) << c.text;
  }
}

// Each rule the report sees through, with every class that breaks it; residues are taken
// modulo their moduli and shown as given.
TEST(Report, EveryRuleBreakWithItsClasses) {
  const Report r = report_text("12 5 3 0 2 3 1 0 24 1 2 7");
  EXPECT_EQ(r.verdict.rule, Rule::not_increasing);
  EXPECT_EQ(r.verdict.class_number, 2u);
  ASSERT_EQ(r.analysis, Analysis::analysed);
  ASSERT_EQ(r.rule_breaks.size(), 4u);
  EXPECT_EQ(r.rule_breaks[0].rule, Rule::modulus_too_small);
  EXPECT_EQ(r.rule_breaks[0].classes, (std::vector<uint64_t>{3}));
  EXPECT_EQ(r.rule_breaks[1].rule, Rule::not_increasing);
  EXPECT_EQ(r.rule_breaks[1].classes, (std::vector<uint64_t>{2, 5}));
  EXPECT_EQ(r.rule_breaks[2].rule, Rule::above_cutoff);
  EXPECT_EQ(r.rule_breaks[2].classes, (std::vector<uint64_t>{4}));
  EXPECT_EQ(r.rule_breaks[3].rule, Rule::not_canonical);
  EXPECT_EQ(r.rule_breaks[3].classes, (std::vector<uint64_t>{2, 5}));
  EXPECT_EQ(r.period, 24u);
  EXPECT_EQ(r.classes[1].residue, 3u);
  EXPECT_EQ(r.classes[4].contained_in, 2u);  // 7 (mod 2) is 3 (mod 2) again
  EXPECT_EQ(r.classes[1].contained_in, 3u);  // everything lies in 0 (mod 1)
  // 0 (mod 1) alone is left; the copy of 1 (mod 2) and the rest go.
  EXPECT_EQ(r.irredundant, (std::vector<uint64_t>{3}));
  EXPECT_EQ(r.irredundant_text, "12 1\n1 0\n");
}

// Six places, rounded half up.
TEST(Report, DensityDecimalIsRounded) {
  const std::pair<std::string, std::string> cases[] = {
      {"6 2 2 0 6 1", "0.666667"},          // 2/3
      {"8 1 8 0", "0.125000"},              // exact
      {"2000000 1 2000000 0", "0.000001"},  // 0.0000005, half up
      {"3 3 3 0 3 1 3 2", "1.000000"},
  };
  for (const auto& [text, decimal] : cases) {
    EXPECT_EQ(report_text(text).density_decimal, decimal) << text;
  }
}

TEST(Report, OtherRefusalsLeaveTheVerdictAlone) {
  const char* texts[] = {
      "",                  // missing cutoff
      "12 2 2 0 1 0 x 0",  // a rule break, then a malformed field
      "12 3 2 0 1 0",      // a rule break, then a missing class
      "12 2 2 0 0 0",      // modulus 0
      "12 1 2 0 extra",    // surplus token
      "12 0",              // empty family
      "12 1 2 0 \xFF",     // not UTF-8
  };
  for (const char* text : texts) {
    const Report r = report_text(text);
    EXPECT_NE(r.analysis, Analysis::analysed) << text;
    EXPECT_EQ(verdict_line(r.verdict), verdict_line(check_text(text))) << text;
    EXPECT_EQ(r.verdict.kind, Verdict::Kind::fail) << text;
    EXPECT_TRUE(r.classes.empty()) << text;
    EXPECT_EQ(report_summary(r), verdict_line(r.verdict)) << text;
  }
}

// A family whose period is above the limit is not analysed, but its own period is given:
// the refusal names the period of the classes up to the first beyond the limit. Erdős's
// covering nested 15 times has period 12^15; its first 30 classes already reach
// 214990848.
TEST(Report, BeyondThePeriodLimitTheFamilysPeriodIsGiven) {
  const std::vector<ResidueClass> erdos = {{2, 0}, {3, 0}, {4, 1}, {6, 5}, {12, 7}};
  std::vector<ResidueClass> tower = erdos;
  for (int level = 1; level < 15; ++level) {
    const ResidueClass last = tower.back();
    tower.pop_back();
    for (const ResidueClass& c : erdos) {
      tower.push_back({last.modulus * c.modulus, last.residue + last.modulus * c.residue});
    }
  }
  std::string text = to_decimal(tower.back().modulus) + " " + std::to_string(tower.size());
  for (const ResidueClass& c : tower) {
    text += " " + to_decimal(c.modulus) + " " + to_decimal(c.residue);
  }
  const struct {
    std::string text, line, period;
  } cases[] = {
      {text,
       "FAIL: exact period 214990848 exceeds checker safety limit 100000000; this checker "
       "rejects rather than samples\n",
       "15407021574586368"},
      // A rule break first, then a period above the limit.
      {"200000000 3 3 0 2 0 100000007 0",
       "FAIL: moduli are not strictly increasing at class 2: 2 <= 3\n", "600000042"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 40));
    const Report r = report_text(c.text);
    EXPECT_EQ(r.analysis, Analysis::period_too_large);
    EXPECT_EQ(verdict_line(r.verdict), c.line);
    EXPECT_EQ(to_decimal(r.period), c.period);
    EXPECT_EQ(report_summary(r), c.line + "not analysed: the family's period " + c.period +
                                     " is above the period limit\n");
    EXPECT_NE(report_json(r, 1).find("\n  \"period\": \"" + c.period + "\",\n"), std::string::npos);
  }
  EXPECT_EQ(report_classes(tower.back().modulus, tower).period, report_text(text).period);
  // A period that overflows 128 bits is not given.
  const std::string max = to_decimal(~u128{0});
  EXPECT_EQ(report_text(max + " 2 2 0 " + max + " 0").period, 0u);
}

TEST(Report, ClassesGiveTheSameReportAsText) {
  const std::vector<std::vector<ResidueClass>> families = {
      {{2, 0}, {3, 0}, {4, 1}, {6, 5}, {12, 7}},
      {{3, 0}, {2, 3}, {1, 0}, {24, 1}, {2, 7}},
      {{2, 1}, {4, 2}, {8, 4}},
      {{2, 0}, {0, 0}},
  };
  for (const auto& classes : families) {
    std::string text = "12 " + std::to_string(classes.size());
    for (const ResidueClass& c : classes) {
      text += " " + to_decimal(c.modulus) + " " + to_decimal(c.residue);
    }
    EXPECT_EQ(report_json(report_classes(12, classes), 1), report_json(report_text(text), 1))
        << text;
  }
}

TEST(Report, JsonOfAnUncoveredFamily) {
  const std::string want = R"({
  "version": 3,
  "line": "FAIL: not a covering system: residue 2 modulo the common period 4 is uncovered\n",
  "status": 1,
  "verdict": { "kind": "fail", "rule": "uncovered", "reason": "not a covering system: residue 2 modulo the common period 4 is uncovered", "count": 0, "cutoff": "0", "period": "4", "class_number": 0, "residue": "2" },
  "analysed": true,
  "out_of_memory": false,
  "too_costly": false,
  "rule_breaks": [],
  "count": 2,
  "cutoff": "340282366920938463463374607431768211455",
  "period": "4",
  "least_modulus": "2",
  "largest_modulus": "4",
  "density_numerator": "3",
  "density_denominator": "4",
  "density_decimal": "0.750000",
  "uncovered_count": 1,
  "covered_share": 0.75,
  "first_holes": ["2"],
  "hole_period": "4",
  "hole_class_count": 1,
  "hole_classes": ["2"],
  "multiplicity": [1, 3],
  "max_multiplicity": 1,
  "exact": false,
  "classes": [
    { "number": 1, "modulus": "2", "residue": "1", "private_count": 2, "has_witness": true, "witness": "1", "contained_in": 0, "shrinkable": false, "shrink_residue": "1", "shrink_modulus": "2" },
    { "number": 2, "modulus": "4", "residue": "0", "private_count": 1, "has_witness": true, "witness": "0", "contained_in": 0, "shrinkable": false, "shrink_residue": "0", "shrink_modulus": "4" }
  ],
  "inessential": [],
  "covers": false,
  "irredundant": [],
  "irredundant_text": "",
  "picture": {
    "layout": "line",
    "row_values": 1,
    "column_values": 4,
    "rows": 1,
    "columns": 4,
    "bins": [
      [1, 0, 1, 1, 1], [1, 0, 1, 1, 1], [1, 1, 0, 0, 0], [1, 0, 1, 1, 1]
    ]
  }
}
)";
  ReportOptions all;
  all.figures = Figures::all;
  const Report r = report_text("340282366920938463463374607431768211455 2 2 1 4 0", all);
  EXPECT_EQ(report_json(r, 1), want);
  // Without a status the member is left out, and nothing else changes.
  std::string unstated = want;
  unstated.erase(unstated.find("  \"status\": 1,\n"), std::string("  \"status\": 1,\n").size());
  EXPECT_EQ(report_json(r), unstated);
}

TEST(Report, JsonEscapesTheReason) {
  const std::string json = report_json(report_text("12 1 2 0 \"a\\b\""), 1);
  EXPECT_NE(json.find(R"("reason": "unexpected extra token \"\\\"a\\\\b\\\"\"")"),
            std::string::npos)
      << json;
  EXPECT_NE(json.find(R"("analysed": false)"), std::string::npos);
}

TEST(Report, SummaryOfErdos) {
  EXPECT_EQ(report_summary(report_text(ERDOS)),
            "PASS: 5 canonical classes have distinct moduli <= 12, cover all residues modulo 12, "
            "and every class is essential\n"
            "family        5 classes, cutoff 12, period 12, moduli 2 to 12\n"
            "density       sum of 1/n = 4/3 = 1.333333\n"
            "uncovered     0 of 12 residues (100% covered)\n"
            "multiplicity  1x 8, 2x 4 (largest 2)\n"
            "inessential   none\n"
            "irredundant   1 2 3 4 5 (every class)\n"
            "\n"
            "class  modulus  residue  private  witness  within   shrinks to\n"
            "    1        2        0        4        2       -            -\n"
            "    2        3        0        1        3       -   3 (mod 12)\n"
            "    3        4        1        1        1       -   1 (mod 12)\n"
            "    4        6        5        1       11       -  11 (mod 12)\n"
            "    5       12        7        1        7       -            -\n");
}

// The subclass a class shrinks to is printed canonically, its residue below its modulus.
TEST(Report, SummaryShrinksToACanonicalClass) {
  const std::string text = report_summary(report_text("48 8 2 0 3 2 4 1 5 1 6 3 12 7 24 11 48 12"));
  EXPECT_NE(text.find("    3        4        1       16       13       -   1 (mod 12)\n"),
            std::string::npos)
      << text;
}

// The report with the picture's figures, which a report computes only when asked.
Report pictured(std::string_view text) {
  ReportOptions options;
  options.figures = Figures::all;
  return report_text(text, options);
}

// The picture is one SVG document in either layout, with the verdict as its title.
TEST(Report, SvgInBothLayouts) {
  const std::string linear = report_svg(pictured(ERDOS));
  EXPECT_EQ(linear.rfind("<?xml", 0), 0u);
  EXPECT_NE(linear.find("PASS: 5 canonical classes"), std::string::npos);
  EXPECT_NE(linear.find("multiplicity"), std::string::npos);
  EXPECT_EQ(linear.substr(linear.size() - 7), "</svg>\n");
  // 0 (mod 3) and 0 (mod 4096) over 12288 = 3 * 4096: a grid of r mod 3 against r mod 4096.
  const std::string grid = report_svg(pictured("4096 2 3 0 4096 0"));
  EXPECT_NE(grid.find("rows: r mod 3"), std::string::npos);
  EXPECT_NE(grid.find("columns: r mod 4096"), std::string::npos);
  EXPECT_NE(grid.find("#d62728"), std::string::npos);  // holes
  // A prime power has no coprime split: rows r div 64, columns r mod 64.
  const std::string power = report_svg(pictured("4096 2 2 0 4096 1"));
  EXPECT_NE(power.find("rows: r div 64"), std::string::npos);
  // Text from the candidate is escaped.
  const std::string refused = report_svg(pictured("12 1 2 0 <&>"));
  EXPECT_NE(refused.find("&quot;&lt;&amp;&gt;&quot;"), std::string::npos);
  EXPECT_NE(refused.find("not analysed"), std::string::npos);
}

}  // namespace
}  // namespace amberlode

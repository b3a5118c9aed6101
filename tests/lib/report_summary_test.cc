// The report as text: the figures' lines of known families, the shares as percentages,
// the ellipses of lists cut short, and long lists wrapped and abbreviated.
#include <amberlode/amberlode.h>
#include <gtest/gtest.h>

#include <string>

namespace amberlode {
namespace {

// The line of the text that starts with `label`, or "" when there is none.
std::string line_of(const std::string& text, std::string_view label) {
  size_t at = 0;
  while (at < text.size()) {
    const size_t end = text.find('\n', at);
    std::string line = text.substr(at, end - at);
    if (line.rfind(label, 0) == 0) return line;
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return "";
}

// Two decimals at most, rounded down, so that a share short of all never shows as 100%.
TEST(ReportSummary, CoveredShareAsAPercentage) {
  struct Case {
    std::string text;
    std::string line;
  } cases[] = {
      {"12 2 3 0 4 0", "uncovered     6 of 12 residues (50% covered)"},
      {"3 1 3 0", "uncovered     2 of 3 residues (33.33% covered)"},
      {"6 2 2 0 3 0", "uncovered     2 of 6 residues (66.66% covered)"},
      {"10 1 10 0", "uncovered     9 of 10 residues (10% covered)"},
      {"16384 14 2 1 4 2 8 4 16 8 32 16 64 32 128 64 256 128 512 256 1024 512 2048 1024 4096 "
       "2048 8192 4096 16384 8192",
       "uncovered     1 of 16384 residues (99.99% covered)"},
      {"12 5 2 0 3 0 4 1 6 5 12 7", "uncovered     0 of 12 residues (100% covered)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(line_of(report_summary(report_text(c.text)), "uncovered"), c.line) << c.text;
  }
}

// Lists cut short by the cap end in an ellipsis; complete ones do not. (The first line of
// each; six hole classes take two.)
TEST(ReportSummary, HolesCutShortEndInAnEllipsis) {
  struct Case {
    std::string text;
    size_t holes;
    std::string first, as;
  } cases[] = {
      {"12 2 3 0 4 0", 2, "first holes   1, 2, ...",
       "holes as      6 classes modulo 12: 1 (mod 12), 2 (mod 12), ..."},
      {"12 2 3 0 4 0", 6, "first holes   1, 2, 5, 7, 10, 11",
       "holes as      6 classes modulo 12: 1 (mod 12), 2 (mod 12), 5 (mod 12),"},
      {"4 2 2 1 4 0", 10, "first holes   2", "holes as      1 class modulo 4: 2 (mod 4)"},
      {"6 3 2 0 6 0 6 2", 0, "first holes   ...", "holes as      1 class modulo 2: ..."},
  };
  for (const Case& c : cases) {
    ReportOptions options;
    options.holes = c.holes;
    const std::string text = report_summary(report_text(c.text, options));
    EXPECT_EQ(line_of(text, "first holes"), c.first) << c.text << " " << c.holes;
    EXPECT_EQ(line_of(text, "holes as"), c.as) << c.text << " " << c.holes;
  }
}

// Lines whose wording depends on the figures: a density that is a whole number has no
// denominator, an exact cover says so, and a list of hole classes left out has no colon.
TEST(ReportSummary, LinesSayNoMoreThanTheFigures) {
  const struct {
    std::string text;
    std::string label, line;
  } cases[] = {
      {"6 3 2 0 3 1 6 5", "density", "density       sum of 1/n = 1 = 1.000000"},
      {"12 5 2 0 3 0 4 1 6 5 12 7", "density", "density       sum of 1/n = 4/3 = 1.333333"},
      {"4 3 2 0 4 1 4 3", "multiplicity", "multiplicity  1x 4 (largest 1, an exact cover)"},
      {"12 5 2 0 3 0 4 1 6 5 12 7", "multiplicity", "multiplicity  1x 8, 2x 4 (largest 2)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(line_of(report_summary(report_text(c.text)), c.label), c.line) << c.text;
  }
  ReportOptions classes_only;
  classes_only.figures = Figures::classes;
  const std::string text = report_summary(report_text("6 2 2 0 3 0", classes_only));
  for (size_t at = 0, end; at < text.size(); at = end + 1) {
    end = text.find('\n', at);
    EXPECT_NE(text[end - 1], ':') << text.substr(at, end - at);
  }
}

// A report that was not analysed is its verdict line, with the reason when there is one.
TEST(ReportSummary, NotAnalysedSaysWhy) {
  Report r = report_text("12 1 2 0 x");
  EXPECT_EQ(report_summary(r), verdict_line(r.verdict));
  r.analysis = Analysis::too_costly;
  EXPECT_EQ(report_summary(r),
            verdict_line(r.verdict) +
                "not analysed: the analysis would cost more than the work budget\n");
  r.analysis = Analysis::out_of_memory;
  EXPECT_EQ(report_summary(r), verdict_line(r.verdict) + "not analysed: out of memory\n");
}

// Lines end by 80 columns, broken between items and continued under the first; lists the
// family makes long are cut to four lines and counted, pointing to the JSON; the holes
// are as many as asked for, never cut.
TEST(ReportSummary, LongListsWrapAndTheLongestAreCut) {
  ReportOptions options;
  options.holes = 6;
  EXPECT_NE(report_summary(report_text("12 2 3 0 4 0", options))
                .find("holes as      6 classes modulo 12: 1 (mod 12), 2 (mod 12), 5 (mod 12),\n"
                      "              7 (mod 12), 10 (mod 12), 11 (mod 12)\n"),
            std::string::npos);
  // 0 (mod 2) and 300 copies of 1 (mod 2): classes 2 to 301 break the order, and every copy
  // is inessential.
  std::string copies = "2 301 2 0";
  for (int i = 0; i < 300; ++i) copies += " 2 1";
  const std::string text = report_summary(report_text(copies));
  EXPECT_NE(
      text.find("rule breaks   not_increasing: classes 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13,\n"
                "              14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29,\n"
                "              30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45,\n"
                "              46, 47, 48, 49, 50, 51, 52, 53, 54, 55, ... (246 more: see --json)\n"
                "family "),
      std::string::npos)
      << text;
  EXPECT_NE(
      text.find("multiplicity  1x 1, 300x 1 (largest 300)\n"
                "inessential   2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26\n"
                "              27 28 29 30 31 32 33 34 35 36 37 38 39 40 41 42 43 44 45 46 47 48\n"
                "              49 50 51 52 53 54 55 56 57 58 59 60 61 62 63 64 65 66 67 68 69 70\n"
                "              71 72 73 74 75 76 77 78 79 80 81 82 83 ... (218 more: see --json)\n"
                "irredundant   1 301\n"),
      std::string::npos)
      << text;
  // 0 (mod 2) and 91 copies of 1 (mod 2): the inessential copies fill four lines exactly,
  // and are shown whole.
  std::string four = "2 92 2 0";
  for (int i = 0; i < 91; ++i) four += " 2 1";
  EXPECT_NE(
      report_summary(report_text(four))
          .find("inessential   2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26\n"
                "              27 28 29 30 31 32 33 34 35 36 37 38 39 40 41 42 43 44 45 46 47 48\n"
                "              49 50 51 52 53 54 55 56 57 58 59 60 61 62 63 64 65 66 67 68 69 70\n"
                "              71 72 73 74 75 76 77 78 79 80 81 82 83 84 85 86 87 88 89 90 91 92\n"
                "irredundant   1 92\n"),
      std::string::npos);
  size_t at = 0;
  while (at < text.size()) {
    const size_t end = text.find('\n', at);
    if (text.compare(at, 5, "class") == 0) break;  // the table of classes is as wide as it is
    EXPECT_LE(end - at, 80u) << text.substr(at, end - at);
    at = end + 1;
  }
}

}  // namespace
}  // namespace amberlode

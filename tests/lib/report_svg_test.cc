// The picture: drawn from the report's picture data, with red as large as the uncovered
// share, heavier coverage darker on the family's own range (never narrower than one
// multiplicity), rings for a few holes too small to see and never over a label, row labels
// on their rows, ticks, captions and tooltips that say what each cell holds.
#include <amberlode/amberlode.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

namespace amberlode {
namespace {

constexpr const char* HOLE = "#d62728";

// The report with the picture's figures, which a report computes only when asked.
Report pictured(std::string_view text) {
  ReportOptions options;
  options.figures = Figures::all;
  return report_text(text, options);
}

struct Box {
  double x, y, w, h;
  std::string fill, title;
};

// Every rect of the picture, with the title it holds, if any.
std::vector<Box> rects(const std::string& svg) {
  static const std::regex RECT(
      R"re(<rect x="([0-9.]+)" y="([0-9.]+)" width="([0-9.]+)" height="([0-9.]+)" fill="([^"]+)"(/>|><title>([^<]*)</title></rect>))re");
  std::vector<Box> out;
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), RECT); it != std::sregex_iterator();
       ++it) {
    const std::smatch& m = *it;
    out.push_back({std::stod(m[1]), std::stod(m[2]), std::stod(m[3]), std::stod(m[4]), m[5],
                   m[7].matched ? std::string(m[7]) : ""});
  }
  return out;
}

// The cell whose tooltip is `title`: a rect holding it, or the first rect of a group.
Box cell(const std::string& svg, const std::string& title) {
  const std::string group = "<g><title>" + title + "</title>\n";
  const size_t at = svg.find(group);
  if (at != std::string::npos) {
    const std::vector<Box> inside = rects(svg.substr(at + group.size()));
    if (!inside.empty()) return inside[0];
  }
  for (const Box& b : rects(svg)) {
    if (b.title == title) return b;
  }
  ADD_FAILURE() << "no cell titled " << title;
  return {};
}

std::string family(uint64_t cutoff, const std::vector<std::pair<uint64_t, uint64_t>>& classes) {
  std::string text = std::to_string(cutoff) + " " + std::to_string(classes.size());
  for (const auto& [n, a] : classes) text += " " + std::to_string(n) + " " + std::to_string(a);
  return text;
}

// 1 (mod 2), 2 (mod 4), ..., 2^(top-1) (mod 2^top) and 1 (mod 2^20): the period is 2^20,
// the holes are 0 (mod 2^top).
std::string powers_of_two(int top) {
  std::vector<std::pair<uint64_t, uint64_t>> classes;
  for (int i = 1; i <= top; ++i) classes.push_back({uint64_t{1} << i, uint64_t{1} << (i - 1)});
  if (top < 20) classes.push_back({uint64_t{1} << 20, 1});
  return family(uint64_t{1} << 20, classes);
}

// 0 (mod p) for the primes up to 13: the red of the grid covers the uncovered share of
// its area, not every cell that holds a hole.
TEST(ReportSvg, RedAreaIsTheUncoveredShare) {
  const Report r = pictured("13 6 2 0 3 0 5 0 7 0 11 0 13 0");
  ASSERT_EQ(r.picture.layout, Picture::Layout::grid);
  double red = 0;
  for (const Box& b : rects(report_svg(r))) {
    if (b.fill == HOLE && b.w < 20) red += b.w * b.h;  // not the legend's swatch
  }
  const double cell = std::min(24.0, 720.0 / std::max(r.picture.rows, r.picture.columns));
  const double all = cell * cell * r.picture.rows * r.picture.columns;
  const double share = static_cast<double>(r.uncovered_count) / 30030;  // 5760 / 30030
  EXPECT_NEAR(red / all, share, 0.002);
}

// Cells of one residue each, covered once, twice and 3 times: the scale runs from the
// palest at the family's least to the darkest at its most, each channel rounded.
TEST(ReportSvg, HeavierIsDarkerOnTheFamilysRange) {
  const std::string svg = report_svg(pictured("4096 5 2 0 2 1 4 0 8 0 4096 1"));
  const std::string row = "r div 64 = 0, r mod 64 = ";
  EXPECT_EQ(cell(svg, row + "2: 1 residue, covered once").fill, "#e3ebf7");
  EXPECT_EQ(cell(svg, row + "4: 1 residue, covered twice").fill, "#7a8baa");
  EXPECT_EQ(cell(svg, row + "0: 1 residue, covered 3 times").fill, "#102a5c");
  EXPECT_NE(svg.find("on the family's range: 1 palest to 3 darkest"), std::string::npos);
}

// Bins of 16 x 16 residues on both axes; a single hole is too small to see in red and gets
// a ring, which stays in the margin around the grid, clear of every label.
TEST(ReportSvg, OneSmallHoleIsRingedClearOfTheLabels) {
  const std::string svg = report_svg(pictured(powers_of_two(20)));
  const Box hole = cell(svg,
                        "r div 1024 = 0 to 15, r mod 1024 = 0 to 15: 256 residues, "
                        "1 uncovered, the others covered once");
  static const std::regex CIRCLE(R"re(<circle cx="([0-9.]+)" cy="([0-9.]+)" r="([0-9.]+)")re");
  std::vector<std::smatch> rings;
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), CIRCLE); it != std::sregex_iterator();
       ++it) {
    rings.push_back(*it);
  }
  ASSERT_EQ(rings.size(), 1u);
  const double cx = std::stod(rings[0][1]);
  const double cy = std::stod(rings[0][2]);
  const double radius = std::stod(rings[0][3]);
  EXPECT_NEAR(cx, hole.x + hole.w / 2, 0.01);
  EXPECT_NEAR(cy, hole.y + hole.h / 2, 0.01);
  static const std::regex TEXT(
      R"re(<text x="([0-9.]+)" y="([0-9.]+)" font-size="([0-9]+)" text-anchor="([a-z]+)"[^>]*>([^<]*)</text>)re");
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), TEXT); it != std::sregex_iterator();
       ++it) {
    const std::smatch& m = *it;
    const double size = std::stod(m[3]);
    const double w = 0.61 * size * static_cast<double>(m[5].length());
    const double x = std::stod(m[1]) - (m[4] == "end" ? w : m[4] == "middle" ? w / 2 : 0);
    const double y = std::stod(m[2]);
    const bool apart =
        x > cx + radius || x + w < cx - radius || y < cy - radius || y - size > cy + radius;
    EXPECT_TRUE(apart) << "the ring covers the label " << m[5];
  }
}

// Eight holes, 2^17 - 1 (mod 2^17) modulo 2^20, each alone in a bin of 16 x 16 residues:
// as many as get a ring, and the caption says what the rings mark.
TEST(ReportSvg, AsManyHolesAsGetARingAreRinged) {
  std::vector<std::pair<uint64_t, uint64_t>> classes;
  classes.reserve(18);
  for (int j = 0; j < 17; ++j) classes.push_back({uint64_t{2} << j, (uint64_t{1} << j) - 1});
  classes.push_back({uint64_t{1} << 20, 0});
  const Report r = pictured(family(uint64_t{1} << 20, classes));
  ASSERT_EQ(r.uncovered_count, 8u);
  const std::string svg = report_svg(r);
  size_t rings = 0;
  for (size_t at = svg.find("<circle"); at != std::string::npos; at = svg.find("<circle", at + 1)) {
    ++rings;
  }
  EXPECT_EQ(rings, 8u);
  EXPECT_NE(svg.find("a ring marks a cell whose holes are too few to show in red"),
            std::string::npos);
}

// 64 holes, each alone in a bin: no chain of rings, a note says so.
TEST(ReportSvg, ManySmallHolesAreNotRinged) {
  const std::string svg = report_svg(pictured(powers_of_two(14)));
  EXPECT_EQ(svg.find("<circle"), std::string::npos);
  EXPECT_NE(svg.find("64 cells hold holes too few to show in red"), std::string::npos);
}

// On the line each residue's tooltip names the classes holding it, and a class row its
// class; a grid cell names the values of both axes that its bin holds.
TEST(ReportSvg, TooltipsNameResiduesAndClasses) {
  const std::string line = report_svg(pictured("12 4 2 0 3 0 4 1 6 5"));
  EXPECT_EQ(cell(line, "residue 0: in 2 classes: 0 (mod 2), 0 (mod 3)").fill, "#9dabc3");
  EXPECT_EQ(cell(line, "residue 7: uncovered").fill, HOLE);
  EXPECT_NE(line.find("<g><title>class 3: 1 (mod 4), 1 residue of its own</title>"),
            std::string::npos);
  // 70000 copies of 0 (mod 2): the first three are named, and the multiplicity held in the
  // picture's 16 bits says no more than it knows.
  std::string copies = "2 70001";
  for (int i = 0; i < 70000; ++i) copies += " 2 0";
  copies += " 2 1";
  const std::string many = report_svg(pictured(copies));
  EXPECT_NE(many.find("residue 0: in at least 65535 classes: 0 (mod 2), 0 (mod 2), 0 (mod 2), ..."),
            std::string::npos);
  EXPECT_NE(many.find("and 69801 more classes, not drawn here"), std::string::npos);
  // 3 x 4096: rows one value each, columns bins of 64.
  const std::string grid = report_svg(pictured("4096 2 3 0 4096 0"));
  EXPECT_EQ(cell(grid, "r mod 3 = 1, r mod 4096 = 128 to 191: 64 residues, all uncovered").fill,
            HOLE);
}

// Bins whose mean multiplicities differ by a quarter (0 (mod 2), 1 (mod 2) and
// 0 (mod 2^14), in bins of 2 x 2 residues) are shaded a quarter of the way along a scale
// one multiplicity wide, not from palest to darkest; the caption says the scale is wider
// than the family's range. A range of a whole multiplicity or more is not widened.
TEST(ReportSvg, ANarrowRangeIsShadedOnAScaleOneWide) {
  const std::string svg = report_svg(pictured("16384 3 2 0 2 1 16384 0"));
  const std::string row = "r div 128 = 0 to 1, r mod 128 = ";
  EXPECT_EQ(cell(svg, row + "0 to 1: 4 residues, each covered 1 to 2 times, 1.25 on average").fill,
            "#aebbd0");
  EXPECT_EQ(cell(svg, row + "2 to 3: 4 residues, each covered once").fill, "#e3ebf7");
  EXPECT_NE(svg.find("on a scale 1 wide: 1 palest to 2 darkest</text>"), std::string::npos);
  EXPECT_NE(svg.find("(the family's range, 1 to 1.25, is narrower than 1)"), std::string::npos);
  EXPECT_EQ(svg.find("on the family's range"), std::string::npos);
  const std::string wide = report_svg(pictured("16384 5 2 0 2 1 4 0 4 1 16384 0"));
  EXPECT_NE(wide.find("on the family's range: 1 palest to 2.25 darkest"), std::string::npos);
  EXPECT_EQ(wide.find("narrower"), std::string::npos);
}

// What the caption and subtitle say of the cells and of the family.
TEST(ReportSvg, CaptionsSayWhatACellHoldsAndWhatTheFamilyIs) {
  // 0 (mod 2), 1 (mod 4), ..., 2^11 - 1 (mod 2^12) and 2^12 - 1 (mod 2^12): every residue
  // once, on a grid of cells of one residue each.
  std::vector<std::pair<uint64_t, uint64_t>> exact;
  exact.reserve(13);
  for (int j = 0; j < 12; ++j) exact.push_back({uint64_t{2} << j, (uint64_t{1} << j) - 1});
  exact.push_back({4096, 4095});
  const struct {
    std::string text, says;
  } cases[] = {
      {"4096 2 3 0 4096 0",
       ">each cell a bin of 1 x 64 residues; the red square's share of a cell is the bin's "
       "share of uncovered residues<"},
      {family(4096, exact),
       ">13 classes, period 4096, 0 uncovered, largest multiplicity 1, an exact cover<"},
      {family(4096, exact), ">each cell one residue; red when uncovered<"},
      {"4 3 2 0 4 1 4 3",
       ">3 classes, period 4, 0 uncovered, largest multiplicity 1, an exact "
       "cover<"},
      {"12 5 2 0 3 0 4 1 6 5 12 7",
       ">5 classes, period 12, 0 uncovered, largest "
       "multiplicity 2<"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_NE(report_svg(pictured(c.text)).find(c.says), std::string::npos);
  }
}

// A row's label stands in the middle of its row, so that a hole's row reads as its own and
// not the next; rows are labelled every other one here.
TEST(ReportSvg, RowLabelsAreCentredOnTheirRows) {
  const std::string svg = report_svg(pictured(powers_of_two(20)));
  static const std::regex LABEL(
      R"re(<text x="[0-9.]+" y="([0-9.]+)" font-size="11" text-anchor="end" fill="#000000">([0-9]+)</text>)re");
  const std::vector<Box> cells = rects(svg);
  size_t labels = 0;
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), LABEL); it != std::sregex_iterator();
       ++it) {
    const std::smatch& m = *it;
    const uint64_t first = std::stoull(m[2]);
    SCOPED_TRACE(first);
    const std::string rows = std::to_string(first) + " to " + std::to_string(first + 15);
    const std::string title =
        "r div 1024 = " + rows + ", r mod 1024 = 16 to 31: 256 residues, each covered once";
    const auto row =
        std::find_if(cells.begin(), cells.end(), [&](const Box& b) { return b.title == title; });
    ASSERT_NE(row, cells.end());
    // The middle of a digit stands 4 pixels above its baseline.
    EXPECT_NEAR(std::stod(m[1]) - 4, row->y + row->h / 2, 0.01);
    ++labels;
  }
  EXPECT_EQ(labels, 32u);
}

// Ticks sit on bin edges, labelled with the first value of the bin.
TEST(ReportSvg, TicksOnBinEdges) {
  const std::string svg = report_svg(pictured(powers_of_two(20)));
  // Cells of 11.25 pixels from x = 150; columns every 4 bins (64 values), rows every 2.
  EXPECT_NE(svg.find("<text x=\"195\" y=\"94\" font-size=\"11\" text-anchor=\"middle\" "
                     "fill=\"#000000\">64</text>"),
            std::string::npos);
  EXPECT_NE(svg.find("font-size=\"11\" text-anchor=\"end\" fill=\"#000000\">32</text>"),
            std::string::npos);
}

// Without picture data the picture says why there is none.
TEST(ReportSvg, SaysWhyThereIsNoPicture) {
  ReportOptions options;
  options.figures = Figures::coverage | Figures::classes;
  Report r = report_text("12 5 2 0 3 0 4 1 6 5 12 7", options);
  EXPECT_EQ(r.picture.layout, Picture::Layout::none);
  EXPECT_NE(report_svg(r).find("no picture: the report was made without the picture's figures"),
            std::string::npos);
  // Picture data that does not fit the report (a Report put together by hand) is not
  // drawn, and a class that the line cannot walk is left out of it.
  Report bad = pictured("12 5 2 0 3 0 4 1 6 5 12 7");
  bad.picture.bins.pop_back();
  EXPECT_NE(report_svg(bad).find("no picture: the picture's data does not fit this report"),
            std::string::npos);
  bad = pictured("12 5 2 0 3 0 4 1 6 5 12 7");
  bad.classes[0].modulus = 0;
  bad.classes[1].modulus = 5;
  EXPECT_NE(report_svg(bad).find("</svg>"), std::string::npos);
  r.period = 200000000;
  EXPECT_NE(report_svg(r).find("no picture: none is drawn above the period 100000000"),
            std::string::npos);
  r.analysis = Analysis::too_costly;
  EXPECT_NE(report_svg(r).find("not analysed: the analysis would cost more than the work budget"),
            std::string::npos);
}

}  // namespace
}  // namespace amberlode

// The report as an SVG picture, drawn from the report's picture data with nothing but the
// standard library; it marks no residue and factors nothing. On a line (L <= 2048): one
// row per class over the residues 0..L-1, the residues the class alone covers dark, and
// the multiplicity of every residue beneath, holes red. On a grid: cells that are bins of
// residues, each with a red part as large as its share of uncovered residues and the rest
// shaded by the mean multiplicity of its covered residues, on a scale spread over the
// family's own range; heavier is darker. Every cell says its figures in a tooltip.
#include <amberlode/amberlode.h>

#include <algorithm>
#include <charconv>
#include <cmath>

#include "verify/picture.h"

namespace amberlode {

namespace {

constexpr const char* HOLE = "#d62728";
constexpr const char* HOLE_BAND = "#f6c9c9";
constexpr const char* ALONE = "#1d3f7a";
constexpr const char* SHARED = "#a9bfe3";
// The multiplicity scale runs from PALE (least) to DARK (most).
constexpr int PALE[3] = {0xe3, 0xeb, 0xf7};
constexpr int DARK[3] = {0x10, 0x2a, 0x5c};
constexpr int LEFT = 150;
constexpr int TOP = 64;
constexpr int FONT = 13;
constexpr int SMALL = 11;
// Class rows drawn on the line at most; the others are counted in a note.
constexpr size_t MAX_CLASS_ROWS = 200;
// Class holders named in a residue's tooltip, and the steps spent finding them.
constexpr size_t MAX_HOLDERS = 3;
constexpr uint64_t HOLDER_STEPS = uint64_t{1} << 22;
// Around the grid nothing but rings is drawn, so a ring never covers a label.
constexpr double MARGIN = 18;
// A red part thinner than this is not seen; up to MAX_RINGS such cells get a ring.
constexpr double MIN_RED = 1.5;
constexpr size_t MAX_RINGS = 8;

std::string escape(std::string_view s) {
  std::string out;
  for (const char c : s) {
    if (c == '&')
      out += "&amp;";
    else if (c == '<')
      out += "&lt;";
    else if (c == '>')
      out += "&gt;";
    else if (c == '"')
      out += "&quot;";
    else if (c != '\n')
      out += c;
  }
  return out;
}

// At most `places` decimals, without trailing zeros; to_chars, unlike printf, ignores the
// caller's locale.
std::string num(double v, int places = 2) {
  char buf[64];
  const auto end = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, places).ptr;
  std::string s(buf, end);
  if (s.find('.') != std::string::npos) {
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
  }
  return s;
}

// The colour at t (0 to 1) of the scale from PALE to DARK, each channel rounded.
std::string scale(double t) {
  static const char* HEX = "0123456789abcdef";
  std::string c = "#";
  for (int i = 0; i < 3; ++i) {
    const auto v = static_cast<int>(std::lround(PALE[i] + (DARK[i] - PALE[i]) * t));
    c += HEX[v >> 4];
    c += HEX[v & 15];
  }
  return c;
}

// The shade of one residue's multiplicity on the line: once, twice, 3 times, 4 or more.
std::string shade(uint64_t multiplicity) {
  if (multiplicity == 0) return HOLE;
  return scale(static_cast<double>(std::min<uint64_t>(multiplicity, 4) - 1) / 3);
}

class Svg {
 public:
  std::string body;
  double right = 0;  // the rightmost extent of anything drawn

  void rect(double x, double y, double w, double h, std::string_view fill,
            std::string_view title = {}) {
    body += "<rect x=\"" + num(x) + "\" y=\"" + num(y) + "\" width=\"" + num(w) + "\" height=\"" +
            num(h) + "\" fill=\"" + std::string(fill) + "\"";
    if (title.empty()) {
      body += "/>\n";
    } else {
      body += "><title>" + escape(title) + "</title></rect>\n";
    }
    right = std::max(right, x + w);
  }
  void line(double x1, double y1, double x2, double y2) {
    body += "<line x1=\"" + num(x1) + "\" y1=\"" + num(y1) + "\" x2=\"" + num(x2) + "\" y2=\"" +
            num(y2) + "\" stroke=\"#555555\"/>\n";
  }
  // A monospaced character is about 0.61 of the font size wide.
  void text(double x, double y, std::string_view s, const char* anchor = "start", int size = FONT,
            const char* fill = "#000000") {
    body += "<text x=\"" + num(x) + "\" y=\"" + num(y) + "\" font-size=\"" + std::to_string(size) +
            "\" text-anchor=\"" + anchor + "\" fill=\"" + fill + "\">" + escape(s) + "</text>\n";
    const double w = 0.61 * size * static_cast<double>(s.size());
    const std::string_view a = anchor;
    right = std::max(right, a == "start" ? x + w : a == "middle" ? x + w / 2 : x);
  }
  void open_group(std::string_view title) { body += "<g><title>" + escape(title) + "</title>\n"; }
  void close_group() { body += "</g>\n"; }
};

std::string class_text(u128 residue, u128 modulus) {
  return to_decimal(residue) + " (mod " + to_decimal(modulus) + ")";
}

// Whether the line can walk the residues of the class: its modulus divides the period.
bool walkable(const ClassReport& c, u128 period) {
  return c.modulus != 0 && period % c.modulus == 0;
}

std::string times(uint64_t m) {
  return m == 1 ? "once" : m == 2 ? "twice" : std::to_string(m) + " times";
}

// The family, and its coverage when the report holds it.
std::string subtitle(const Report& r) {
  std::string text = std::to_string(r.count) + (r.count == 1 ? " class" : " classes") +
                     ", period " + to_decimal(r.period);
  if (!has_any_figures(r.figures, Figures::coverage)) return text;
  return text + ", " + std::to_string(r.uncovered_count) + " uncovered, largest multiplicity " +
         std::to_string(r.max_multiplicity);
}

// Up to MAX_HOLDERS classes holding each residue of the line, the first in file order,
// found by walking the classes' residues within HOLDER_STEPS steps; a residue whose list
// is shorter than its multiplicity shows an ellipsis.
std::vector<std::vector<uint32_t>> holders(const Report& r, uint32_t period) {
  std::vector<std::vector<uint32_t>> held(period);
  uint64_t steps = 0;
  uint32_t full = 0;  // residues with MAX_HOLDERS listed
  for (size_t i = 0; i < r.classes.size() && full < period && steps < HOLDER_STEPS; ++i) {
    const ClassReport& c = r.classes[i];
    if (!walkable(c, period)) continue;
    // Exact: the modulus divides the period, at most LINE_LIMIT here.
    const auto n = static_cast<uint32_t>(c.modulus);
    for (auto x = static_cast<uint32_t>(c.residue % c.modulus); x < period; x += n, ++steps) {
      if (held[x].size() == MAX_HOLDERS) continue;
      held[x].push_back(static_cast<uint32_t>(i));  // exact: far fewer classes than 2^32 here
      if (held[x].size() == MAX_HOLDERS) ++full;
    }
  }
  return held;
}

void line_legend(Svg* svg, double y) {
  const char* labels[] = {"uncovered", "once", "twice", "3 times", "4 or more"};
  double x = LEFT;
  for (uint64_t m = 0; m < 5; ++m) {
    svg->rect(x, y - 11, 12, 12, shade(m));
    svg->text(x + 17, y, labels[m]);
    x += 30 + 8.0 * static_cast<double>(std::string_view(labels[m]).size());
  }
}

// One row per class and the multiplicity row, over every residue.
double draw_line(const Report& r, Svg* svg) {
  const Picture& p = r.picture;
  const auto period = static_cast<uint32_t>(p.column_values);  // exact: at most LINE_LIMIT
  const auto mult = [&](uint32_t x) { return p.bins[x].most; };
  const double cw = std::min(28.0, 1000.0 / period);
  const size_t k = std::min(r.classes.size(), MAX_CLASS_ROWS);
  const double rh = k <= 48 ? 18.0 : std::max(3.0, 864.0 / static_cast<double>(k));
  const double grid_w = cw * period;
  const double rows_h = rh * static_cast<double>(k);
  // Holes as a faint red band through the class rows.
  for (uint32_t x = 0; x < period; ++x) {
    if (mult(x) == 0) svg->rect(LEFT + x * cw, TOP, cw, rows_h, HOLE_BAND);
  }
  for (size_t i = 0; i < k; ++i) {
    const ClassReport& c = r.classes[i];
    const double y = TOP + rh * static_cast<double>(i);
    const std::string name = class_text(c.residue, c.modulus);
    svg->open_group("class " + std::to_string(c.number) + ": " + name + ", " +
                    std::to_string(c.private_count) +
                    (c.private_count == 1 ? " residue" : " residues") + " of its own");
    svg->rect(LEFT, y + rh - 1, grid_w, 1, "#e4e4e4");
    if (rh >= 12) svg->text(LEFT - 8, y + rh - 5, name, "end");
    if (walkable(c, period)) {
      const auto n = static_cast<uint32_t>(c.modulus);
      for (auto x = static_cast<uint32_t>(c.residue % c.modulus); x < period; x += n) {
        svg->rect(LEFT + x * cw, y + 1, std::max(cw - (cw >= 4 ? 1 : 0), 0.5), rh - 3,
                  mult(x) == 1 ? ALONE : SHARED);
      }
    }
    svg->close_group();
  }
  double my = TOP + rows_h + 8;
  if (k < r.classes.size()) {
    svg->text(LEFT, my + 10,
              "and " + std::to_string(r.classes.size() - k) + " more classes, " + "not drawn here",
              "start", SMALL);
    my += 16;
  }
  svg->text(LEFT - 8, my + 15, "multiplicity", "end");
  const std::vector<std::vector<uint32_t>> held = holders(r, period);
  for (uint32_t x = 0; x < period; ++x) {
    const uint64_t m = mult(x);
    std::string title = "residue " + std::to_string(x) + ": ";
    if (m == 0) {
      title += "uncovered";
    } else {
      // A multiplicity of 65535 in the picture may stand for more.
      title += m == 0xFFFF ? "in at least 65535 classes: "
                           : "in " + std::to_string(m) + (m == 1 ? " class: " : " classes: ");
      for (size_t i = 0; i < held[x].size(); ++i) {
        const ClassReport& c = r.classes[held[x][i]];
        title += (i > 0 ? ", " : "") + class_text(c.residue, c.modulus);
      }
      if (held[x].size() < m) title += ", ...";
    }
    svg->rect(LEFT + x * cw, my, cw, 20, shade(m), title);
    if (cw >= 14) {
      svg->text(LEFT + (x + 0.5) * cw, my + 15, std::to_string(m), "middle", SMALL,
                m >= 3 ? "#ffffff" : "#000000");
    }
  }
  // Residue ticks at a round step at least 40 pixels apart.
  uint32_t step = 1;
  for (const uint32_t s : {1u, 2u, 5u, 10u, 20u, 50u, 100u, 200u, 500u, 1000u}) {
    step = s;
    if (s * cw >= 40) break;
  }
  const double ty = my + 38;
  for (uint32_t x = 0; x < period; x += step) {
    svg->line(LEFT + (x + 0.5) * cw, my + 21, LEFT + (x + 0.5) * cw, my + 26);
    svg->text(LEFT + (x + 0.5) * cw, ty, std::to_string(x), "middle", SMALL);
  }
  svg->text(LEFT - 8, ty, "residue", "end", SMALL);
  // What the class rows show.
  const double cy = ty + 26;
  svg->text(LEFT - 8, cy, "class rows", "end");
  svg->rect(LEFT, cy - 11, 12, 12, ALONE);
  svg->text(LEFT + 17, cy, "this class alone");
  svg->rect(LEFT + 170, cy - 11, 12, 12, SHARED);
  svg->text(LEFT + 187, cy, "shared with another class");
  svg->rect(LEFT + 410, cy - 11, 12, 12, HOLE_BAND);
  svg->text(LEFT + 427, cy, "uncovered");
  svg->text(LEFT - 8, cy + 24, "multiplicity", "end");
  line_legend(svg, cy + 24);
  return cy + 40;
}

// The values of an axis bin, as text: "5" or "5 to 9".
std::string bin_values(uint32_t bin, uint64_t values, uint32_t bins) {
  const auto v = static_cast<uint32_t>(values);  // exact: at most PICTURE_LIMIT
  const uint32_t lo = bin_start(bin, v, bins);
  const uint32_t hi = bin_start(bin + 1, v, bins) - 1;
  return lo == hi ? std::to_string(lo) : std::to_string(lo) + " to " + std::to_string(hi);
}

// The least round number of bins at least `bins` apart, for ticks.
uint32_t round_step(double bins) {
  for (const uint32_t s : {1u, 2u, 4u, 5u, 8u, 10u, 16u, 20u, 25u, 32u}) {
    if (s >= bins) return s;
  }
  return MAX_AXIS_BINS;
}

// The fewest decimals, from 2 to 6, that tell lo and hi apart.
int places_apart(double lo, double hi) {
  int places = 2;
  while (places < 6 && num(lo, places) == num(hi, places)) ++places;
  return places;
}

// The grid of bins.
double draw_grid(const Report& r, Svg* svg) {
  const Picture& p = r.picture;
  const bool coprime = p.layout == Picture::Layout::grid;
  const std::string rv = std::to_string(p.row_values);
  const std::string cv = std::to_string(p.column_values);
  const std::string row_axis = coprime ? "r mod " + rv : "r div " + cv;
  const std::string column_axis = "r mod " + cv;
  // The scale of mean multiplicities, over the bins that hold a covered residue.
  const auto mean = [](const PictureBin& b) {
    return static_cast<double>(b.total) / static_cast<double>(b.residues - b.uncovered);
  };
  double lo = 0;
  double hi = 0;
  bool any = false;
  for (const PictureBin& b : p.bins) {
    if (b.uncovered == b.residues) continue;
    const double m = mean(b);
    lo = any ? std::min(lo, m) : m;
    hi = any ? std::max(hi, m) : m;
    any = true;
  }
  const double cell = std::min(24.0, 720.0 / std::max(p.rows, p.columns));
  const double left = LEFT;
  const double top = TOP + 34 + MARGIN;
  const double h = p.rows * cell;
  std::vector<size_t> faint;  // cells whose red part is too thin to see
  for (uint32_t i = 0; i < p.rows; ++i) {
    for (uint32_t j = 0; j < p.columns; ++j) {
      const PictureBin& b = p.bins[size_t{i} * p.columns + j];
      const double x = left + j * cell;
      const double y = top + i * cell;
      std::string title = row_axis;
      title += " = " + bin_values(i, p.row_values, p.rows) + ", ";
      title += column_axis;
      title += " = " + bin_values(j, p.column_values, p.columns) + ": ";
      title += std::to_string(b.residues);
      title += b.residues == 1 ? " residue, " : " residues, ";
      if (b.uncovered == b.residues) {
        title += b.residues == 1 ? "uncovered" : "all uncovered";
        svg->rect(x, y, cell, cell, HOLE, title);
        continue;
      }
      if (b.uncovered > 0) title += std::to_string(b.uncovered) + " uncovered, ";
      title += b.uncovered > 0 ? "the others " : b.residues == 1 ? "" : "each ";
      title += b.least == b.most
                   ? "covered " + times(b.most)
                   : "covered " + std::to_string(b.least) + " to " + std::to_string(b.most) +
                         " times, " + num(mean(b)) + " on average";
      const std::string fill = scale(hi > lo ? (mean(b) - lo) / (hi - lo) : 0);
      if (b.uncovered == 0) {
        svg->rect(x, y, cell, cell, fill, title);
        continue;
      }
      // The red square in the middle of the cell has the bin's share of uncovered residues
      // as its share of the cell's area.
      const double red =
          cell * std::sqrt(static_cast<double>(b.uncovered) / static_cast<double>(b.residues));
      if (red < MIN_RED) faint.push_back(size_t{i} * p.columns + j);
      svg->open_group(title);
      svg->rect(x, y, cell, cell, fill);
      svg->rect(x + (cell - red) / 2, y + (cell - red) / 2, red, red, HOLE);
      svg->close_group();
    }
  }
  // A few holes too few to see get a ring each; the margin keeps rings off the labels.
  const double ring = std::min(cell / 2 + 4, MARGIN - 3);
  if (faint.size() <= MAX_RINGS) {
    for (const size_t f : faint) {
      const double cx = left + (static_cast<double>(f % p.columns) + 0.5) * cell;
      const size_t row = f / p.columns;
      const double cy = top + (static_cast<double>(row) + 0.5) * cell;
      svg->body += "<circle cx=\"" + num(cx) + "\" cy=\"" + num(cy) + "\" r=\"" + num(ring) +
                   "\" fill=\"none\" stroke=\"" + HOLE + "\" stroke-width=\"2\"/>\n";
    }
  }
  // Axis captions and ticks on bin edges, labelled with the first value of the bin.
  svg->text(16, TOP + 14, "rows: " + row_axis + ", columns: " + column_axis);
  const double label_w = 0.61 * SMALL * static_cast<double>(cv.size()) + 12;
  const uint32_t column_step = round_step(label_w / cell);
  for (uint32_t j = 0; j < p.columns; j += column_step) {
    const double x = left + j * cell;
    svg->line(x, top - 5, x, top);
    svg->text(x, TOP + 30,
              std::to_string(bin_start(j, static_cast<uint32_t>(p.column_values), p.columns)),
              j == 0 ? "start" : "middle", SMALL);
  }
  const uint32_t row_step = round_step(15 / cell);
  for (uint32_t i = 0; i < p.rows; i += row_step) {
    const double y = top + i * cell;
    svg->line(left - 5, y, left, y);
    svg->text(left - MARGIN - 4, y + (i == 0 ? 9 : 4),
              std::to_string(bin_start(i, static_cast<uint32_t>(p.row_values), p.rows)), "end",
              SMALL);
  }
  // What a cell shows.
  double y = top + h + MARGIN + 12;
  const bool single = p.rows == p.row_values && p.columns == p.column_values;
  const auto size_of = [](uint64_t values, uint32_t bins) {
    const uint64_t q = values / bins;
    return values % bins == 0 ? std::to_string(q)
                              : std::to_string(q) + " or " + std::to_string(q + 1);
  };
  svg->text(left, y,
            single ? "each cell one residue; red when uncovered"
                   : "each cell a bin of " + size_of(p.row_values, p.rows) + " x " +
                         size_of(p.column_values, p.columns) +
                         " residues; the red square's share of a cell is the bin's share of "
                         "uncovered residues",
            "start", SMALL);
  y += 15;
  const int places = places_apart(lo, hi);
  std::string scale_text = single ? "shaded by the multiplicity"
                                  : "the rest shaded by the mean "
                                    "multiplicity of its covered "
                                    "residues";
  if (!any) {
    scale_text = "no residue is covered";
  } else if (hi > lo) {
    scale_text += ", on the family's range: " + num(lo, places) + " palest to " + num(hi, places) +
                  " darkest";
  } else {
    scale_text += ": " + num(lo, places) + " in every cell with a covered residue";
  }
  svg->text(left, y, scale_text, "start", SMALL);
  if (faint.size() > MAX_RINGS) {
    y += 15;
    svg->text(left, y,
              std::to_string(faint.size()) +
                  " cells hold holes too few to show in red; their tooltips count them",
              "start", SMALL);
  } else if (!faint.empty()) {
    y += 15;
    svg->text(left, y, "a ring marks a cell whose holes are too few to show in red", "start",
              SMALL);
  }
  // The legend: uncovered, then the scale from palest to darkest.
  y += 26;
  svg->rect(left, y - 11, 12, 12, HOLE);
  svg->text(left + 17, y, "uncovered");
  if (any) {
    double x = left + 120;
    svg->text(x, y, num(lo, places));
    x += 0.61 * FONT * static_cast<double>(num(lo, places).size()) + 6;
    const int swatches = hi > lo ? 6 : 1;
    for (int s = 0; s < swatches; ++s) {
      svg->rect(x + 14 * s, y - 11, 14, 12, scale(hi > lo ? s / 5.0 : 0));
    }
    svg->text(
        x + 14 * swatches + 6, y,
        (hi > lo ? num(hi, places) + " " : "") + (single ? "multiplicity" : "mean multiplicity"));
  }
  return std::max(y + 16, top + h + MARGIN);
}

// Whether the picture data is whole and fits the report, so that drawing it cannot
// divide by zero or run past the bins: a Report may be put together by hand.
bool drawable(const Report& r) {
  const Picture& p = r.picture;
  if (p.rows == 0 || p.columns == 0 || p.rows > p.row_values || p.columns > p.column_values ||
      p.bins.size() != uint64_t{p.rows} * p.columns ||
      u128{p.row_values} * p.column_values != r.period) {
    return false;
  }
  const bool line = p.layout == Picture::Layout::line;
  if (line ? p.row_values != 1 || p.columns != p.column_values || p.columns > LINE_LIMIT
           : p.rows > MAX_AXIS_BINS || p.columns > MAX_AXIS_BINS || p.row_values > PICTURE_LIMIT ||
                 p.column_values > PICTURE_LIMIT) {
    return false;
  }
  return std::all_of(p.bins.begin(), p.bins.end(), [](const PictureBin& b) {
    return b.residues > 0 && b.uncovered <= b.residues;
  });
}

}  // namespace

std::string report_svg(const Report& r) {
  Svg svg;
  double height = 100;
  const std::string line = verdict_line(r.verdict);
  const std::string title = line.empty() ? "no verdict: " + r.verdict.reason : line;
  if (r.analysis != Analysis::analysed) {
    svg.text(16, 48,
             r.analysis == Analysis::too_costly
                 ? "not analysed: the analysis would cost more than the work budget"
             : r.analysis == Analysis::out_of_memory
                 ? "not analysed: out of memory"
                 : "not analysed: the report of this family is its verdict alone");
  } else if (r.picture.layout == Picture::Layout::none) {
    svg.text(16, 46, subtitle(r));
    svg.text(16, 72,
             r.period > PICTURE_LIMIT
                 ? "no picture: none is drawn above the period " + to_decimal(PICTURE_LIMIT)
                 : "no picture: the report was made without the picture's figures");
  } else if (!drawable(r)) {
    svg.text(16, 46, subtitle(r));
    svg.text(16, 72, "no picture: the picture's data does not fit this report");
  } else {
    svg.text(16, 46, subtitle(r));
    height = r.picture.layout == Picture::Layout::line ? draw_line(r, &svg) : draw_grid(r, &svg);
  }
  // A character of the 14-pixel monospaced title is about 8.5 pixels wide.
  const int width = static_cast<int>(
      std::max({720.0, svg.right + 24, 32 + static_cast<double>(title.size()) * 8.6}));
  const int h = static_cast<int>(std::ceil(height));
  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  out += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(width) +
         "\" height=\"" + std::to_string(h) + "\" viewBox=\"0 0 " + std::to_string(width) + " " +
         std::to_string(h) + "\" font-family=\"DejaVu Sans Mono, monospace\">\n";
  out += "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
  Svg head;
  head.text(16, 24, title, "start", 14);
  out += head.body;
  out += svg.body;
  out += "</svg>\n";
  return out;
}

}  // namespace amberlode

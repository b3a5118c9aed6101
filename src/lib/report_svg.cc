// The report as an SVG picture, drawn from the report's picture data with nothing but the
// standard library; it marks no residue and factors nothing. On a line (L <= 2048): one
// row per class over the residues 0..L-1, the residues the class alone covers dark, and
// the multiplicity of every residue beneath, holes red. On a grid: cells that are bins of
// residues, each with a red part as large as its share of uncovered residues and the rest
// shaded by the mean multiplicity of its covered residues, on a scale spread over the
// family's own range but never narrower than one multiplicity; heavier is darker. Every
// cell says its figures in a tooltip.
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
         std::to_string(r.max_multiplicity) + (r.exact ? ", an exact cover" : "");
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

// The geometry of the line: cells of `cw` pixels per residue, class rows of `rh` pixels.
struct LineFrame {
  uint32_t period;
  double cw;
  size_t rows;  // class rows drawn
  double rh;
};

// One row per class, each residue it holds dark when it holds it alone, over a faint red
// band through every hole.
void draw_class_rows(const Report& r, const LineFrame& f, Svg* svg) {
  const std::vector<PictureBin>& bins = r.picture.bins;
  const double rows_h = f.rh * static_cast<double>(f.rows);
  for (uint32_t x = 0; x < f.period; ++x) {
    if (bins[x].most == 0) svg->rect(LEFT + x * f.cw, TOP, f.cw, rows_h, HOLE_BAND);
  }
  for (size_t i = 0; i < f.rows; ++i) {
    const ClassReport& c = r.classes[i];
    const double y = TOP + f.rh * static_cast<double>(i);
    const std::string name = class_text(c.residue, c.modulus);
    svg->open_group("class " + std::to_string(c.number) + ": " + name + ", " +
                    std::to_string(c.private_count) +
                    (c.private_count == 1 ? " residue" : " residues") + " of its own");
    svg->rect(LEFT, y + f.rh - 1, f.cw * f.period, 1, "#e4e4e4");
    if (f.rh >= 12) svg->text(LEFT - 8, y + f.rh - 5, name, "end");
    if (walkable(c, f.period)) {
      const auto n = static_cast<uint32_t>(c.modulus);
      for (auto x = static_cast<uint32_t>(c.residue % c.modulus); x < f.period; x += n) {
        svg->rect(LEFT + x * f.cw, y + 1, std::max(f.cw - (f.cw >= 4 ? 1 : 0), 0.5), f.rh - 3,
                  bins[x].most == 1 ? ALONE : SHARED);
      }
    }
    svg->close_group();
  }
}

// The multiplicity row at height `my`: each residue shaded by its multiplicity, with a
// tooltip naming the first classes that hold it.
void draw_multiplicity_row(const Report& r, const LineFrame& f, double my, Svg* svg) {
  svg->text(LEFT - 8, my + 15, "multiplicity", "end");
  const std::vector<std::vector<uint32_t>> held = holders(r, f.period);
  for (uint32_t x = 0; x < f.period; ++x) {
    const uint64_t m = r.picture.bins[x].most;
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
    svg->rect(LEFT + x * f.cw, my, f.cw, 20, shade(m), title);
    if (f.cw >= 14) {
      svg->text(LEFT + (x + 0.5) * f.cw, my + 15, std::to_string(m), "middle", SMALL,
                m >= 3 ? "#ffffff" : "#000000");
    }
  }
}

// Residue ticks below the multiplicity row at height `my`, then the legend; returns the
// height of the whole.
double line_ticks_and_legend(const LineFrame& f, double my, Svg* svg) {
  // Residue ticks at a round step at least 40 pixels apart.
  uint32_t step = 1;
  for (const uint32_t s : {1u, 2u, 5u, 10u, 20u, 50u, 100u, 200u, 500u, 1000u}) {
    step = s;
    if (s * f.cw >= 40) break;
  }
  const double ty = my + 38;
  for (uint32_t x = 0; x < f.period; x += step) {
    svg->line(LEFT + (x + 0.5) * f.cw, my + 21, LEFT + (x + 0.5) * f.cw, my + 26);
    svg->text(LEFT + (x + 0.5) * f.cw, ty, std::to_string(x), "middle", SMALL);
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

// One row per class and the multiplicity row, over every residue.
double draw_line(const Report& r, Svg* svg) {
  LineFrame f{};
  f.period = static_cast<uint32_t>(r.picture.column_values);  // exact: at most LINE_LIMIT
  f.cw = std::min(28.0, 1000.0 / f.period);
  f.rows = std::min(r.classes.size(), MAX_CLASS_ROWS);
  f.rh = f.rows <= 48 ? 18.0 : std::max(3.0, 864.0 / static_cast<double>(f.rows));
  draw_class_rows(r, f, svg);
  double my = TOP + f.rh * static_cast<double>(f.rows) + 8;
  if (f.rows < r.classes.size()) {
    svg->text(
        LEFT, my + 10,
        "and " + std::to_string(r.classes.size() - f.rows) + " more classes, " + "not drawn here",
        "start", SMALL);
    my += 16;
  }
  draw_multiplicity_row(r, f, my, svg);
  return line_ticks_and_legend(f, my, svg);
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

// The mean multiplicity of the covered residues of a bin that holds one.
double mean(const PictureBin& b) {
  return static_cast<double>(b.total) / static_cast<double>(b.residues - b.uncovered);
}

// The shade scale of a grid: from `lo` (palest) to `hi` (darkest). It is the range of
// the bins' mean multiplicities, `least` to `most`, widened to at least MIN_SPAN: a
// narrower range stretched over the whole scale would paint differences in the fourth
// decimal as navy against white.
constexpr double MIN_SPAN = 1;

struct ShadeScale {
  bool any = false;  // whether any bin holds a covered residue
  double least = 0;
  double most = 0;
  double lo = 0;
  double hi = 0;
  bool widened() const { return hi > most; }
  double at(double m) const { return hi > lo ? (m - lo) / (hi - lo) : 0; }
};

ShadeScale shade_scale(const Picture& p) {
  ShadeScale s;
  for (const PictureBin& b : p.bins) {
    if (b.uncovered == b.residues) continue;
    const double m = mean(b);
    s.least = s.any ? std::min(s.least, m) : m;
    s.most = s.any ? std::max(s.most, m) : m;
    s.any = true;
  }
  s.lo = s.least;
  s.hi = s.most > s.least && s.most - s.least < MIN_SPAN ? s.least + MIN_SPAN : s.most;
  return s;
}

// The geometry of the grid: square cells of `cell` pixels from (LEFT, top).
struct GridFrame {
  double cell;
  double top;
  std::string row_axis;
  std::string column_axis;
};

// The tooltip of a bin that holds a covered residue, after its axis values and count.
std::string covered_title(const PictureBin& b) {
  std::string title;
  if (b.uncovered > 0) title += std::to_string(b.uncovered) + " uncovered, ";
  title += b.uncovered > 0 ? "the others " : b.residues == 1 ? "" : "each ";
  title += b.least == b.most
               ? "covered " + times(b.most)
               : "covered " + std::to_string(b.least) + " to " + std::to_string(b.most) +
                     " times, " + num(mean(b)) + " on average";
  return title;
}

// Every cell of the grid; returns the cells whose red part is too thin to see.
std::vector<size_t> draw_cells(const Picture& p, const GridFrame& g, const ShadeScale& s,
                               Svg* svg) {
  std::vector<size_t> faint;
  for (uint32_t i = 0; i < p.rows; ++i) {
    for (uint32_t j = 0; j < p.columns; ++j) {
      const PictureBin& b = p.bins[size_t{i} * p.columns + j];
      const double x = LEFT + j * g.cell;
      const double y = g.top + i * g.cell;
      std::string title = g.row_axis + " = " + bin_values(i, p.row_values, p.rows) + ", " +
                          g.column_axis + " = " + bin_values(j, p.column_values, p.columns) + ": " +
                          std::to_string(b.residues) +
                          (b.residues == 1 ? " residue, " : " residues, ");
      if (b.uncovered == b.residues) {
        title += b.residues == 1 ? "uncovered" : "all uncovered";
        svg->rect(x, y, g.cell, g.cell, HOLE, title);
        continue;
      }
      title += covered_title(b);
      const std::string fill = scale(s.at(mean(b)));
      if (b.uncovered == 0) {
        svg->rect(x, y, g.cell, g.cell, fill, title);
        continue;
      }
      // The red square in the middle of the cell has the bin's share of uncovered residues
      // as its share of the cell's area.
      const double red =
          g.cell * std::sqrt(static_cast<double>(b.uncovered) / static_cast<double>(b.residues));
      if (red < MIN_RED) faint.push_back(size_t{i} * p.columns + j);
      svg->open_group(title);
      svg->rect(x, y, g.cell, g.cell, fill);
      svg->rect(x + (g.cell - red) / 2, y + (g.cell - red) / 2, red, red, HOLE);
      svg->close_group();
    }
  }
  return faint;
}

// A ring around each faint cell, when there are few; the margin keeps rings off the labels.
void draw_rings(const Picture& p, const GridFrame& g, const std::vector<size_t>& faint, Svg* svg) {
  if (faint.size() > MAX_RINGS) return;
  const double ring = std::min(g.cell / 2 + 4, MARGIN - 3);
  for (const size_t f : faint) {
    const double cx = LEFT + (static_cast<double>(f % p.columns) + 0.5) * g.cell;
    const size_t row = f / p.columns;
    const double cy = g.top + (static_cast<double>(row) + 0.5) * g.cell;
    svg->body += "<circle cx=\"" + num(cx) + "\" cy=\"" + num(cy) + "\" r=\"" + num(ring) +
                 "\" fill=\"none\" stroke=\"" + HOLE + "\" stroke-width=\"2\"/>\n";
  }
}

// The axis captions and ticks, each labelled with the first value of its bin: a column's
// tick on the bin's left edge, a row's in the middle of its row, so that no label sits
// between two rows.
void draw_axes(const Picture& p, const GridFrame& g, Svg* svg) {
  svg->text(16, TOP + 14, "rows: " + g.row_axis + ", columns: " + g.column_axis);
  const std::string cv = std::to_string(p.column_values);
  const double label_w = 0.61 * SMALL * static_cast<double>(cv.size()) + 12;
  const uint32_t column_step = round_step(label_w / g.cell);
  for (uint32_t j = 0; j < p.columns; j += column_step) {
    const double x = LEFT + j * g.cell;
    svg->line(x, g.top - 5, x, g.top);
    svg->text(x, TOP + 30,
              std::to_string(bin_start(j, static_cast<uint32_t>(p.column_values), p.columns)),
              j == 0 ? "start" : "middle", SMALL);
  }
  const uint32_t row_step = round_step(15 / g.cell);
  for (uint32_t i = 0; i < p.rows; i += row_step) {
    const double y = g.top + (i + 0.5) * g.cell;
    svg->line(LEFT - 5, y, LEFT, y);
    // A digit of the small font stands about 8 pixels high: its middle is 4 above the
    // baseline.
    svg->text(LEFT - MARGIN - 4, y + 4,
              std::to_string(bin_start(i, static_cast<uint32_t>(p.row_values), p.rows)), "end",
              SMALL);
  }
}

// What the shades of the grid mean, for the caption: a line, or two when the scale is
// widened beyond the family's range.
std::vector<std::string> scale_caption(const ShadeScale& s, bool single) {
  if (!s.any) return {"no residue is covered"};
  const std::string text = single
                               ? "shaded by the multiplicity"
                               : "the rest shaded by the mean multiplicity of its covered residues";
  if (s.most == s.least) {
    return {text + ": " + num(s.least, places_apart(s.least, s.least)) +
            " in every cell with a covered residue"};
  }
  if (!s.widened()) {
    const int places = places_apart(s.lo, s.hi);
    return {text + ", on the family's range: " + num(s.lo, places) + " palest to " +
            num(s.hi, places) + " darkest"};
  }
  const int places = places_apart(s.least, s.most);
  return {text + ", on a scale " + num(MIN_SPAN) + " wide: " + num(s.lo, places) + " palest to " +
              num(s.hi, places) + " darkest",
          "(the family's range, " + num(s.least, places) + " to " + num(s.most, places) +
              ", is narrower than " + num(MIN_SPAN) + ")"};
}

// The caption and the legend below the grid, from height `y`; returns the height of
// the whole.
double grid_captions(const Picture& p, const ShadeScale& s, size_t faint, double y, Svg* svg) {
  const bool single = p.rows == p.row_values && p.columns == p.column_values;
  const auto size_of = [](uint64_t values, uint32_t bins) {
    const uint64_t q = values / bins;
    return values % bins == 0 ? std::to_string(q)
                              : std::to_string(q) + " or " + std::to_string(q + 1);
  };
  svg->text(LEFT, y,
            single ? "each cell one residue; red when uncovered"
                   : "each cell a bin of " + size_of(p.row_values, p.rows) + " x " +
                         size_of(p.column_values, p.columns) +
                         " residues; the red square's share of a cell is the bin's share of "
                         "uncovered residues",
            "start", SMALL);
  for (const std::string& line : scale_caption(s, single)) {
    y += 15;
    svg->text(LEFT, y, line, "start", SMALL);
  }
  if (faint > MAX_RINGS) {
    y += 15;
    svg->text(LEFT, y,
              std::to_string(faint) +
                  " cells hold holes too few to show in red; their tooltips count them",
              "start", SMALL);
  } else if (faint > 0) {
    y += 15;
    svg->text(LEFT, y, "a ring marks a cell whose holes are too few to show in red", "start",
              SMALL);
  }
  // The legend: uncovered, then the scale from palest to darkest.
  y += 26;
  svg->rect(LEFT, y - 11, 12, 12, HOLE);
  svg->text(LEFT + 17, y, "uncovered");
  if (s.any) {
    const bool spread = s.hi > s.lo;
    const int places = places_apart(s.lo, s.hi);
    double x = LEFT + 120;
    svg->text(x, y, num(s.lo, places));
    x += 0.61 * FONT * static_cast<double>(num(s.lo, places).size()) + 6;
    const int swatches = spread ? 6 : 1;
    for (int i = 0; i < swatches; ++i) {
      svg->rect(x + 14 * i, y - 11, 14, 12, scale(spread ? i / 5.0 : 0));
    }
    svg->text(
        x + 14 * swatches + 6, y,
        (spread ? num(s.hi, places) + " " : "") + (single ? "multiplicity" : "mean multiplicity"));
  }
  return y + 16;
}

// The grid of bins.
double draw_grid(const Report& r, Svg* svg) {
  const Picture& p = r.picture;
  const std::string rv = std::to_string(p.row_values);
  const std::string cv = std::to_string(p.column_values);
  GridFrame g;
  g.cell = std::min(24.0, 720.0 / std::max(p.rows, p.columns));
  g.top = TOP + 34 + MARGIN;
  g.row_axis = p.layout == Picture::Layout::grid ? "r mod " + rv : "r div " + cv;
  g.column_axis = "r mod " + cv;
  const ShadeScale s = shade_scale(p);
  const std::vector<size_t> faint = draw_cells(p, g, s, svg);
  draw_rings(p, g, faint, svg);
  draw_axes(p, g, svg);
  const double bottom = g.top + p.rows * g.cell + MARGIN;
  return std::max(grid_captions(p, s, faint.size(), bottom + 12, svg), bottom);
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

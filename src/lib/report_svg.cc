// The report as an SVG picture, written with nothing but the standard library. Up to
// LINEAR_LIMIT residues: one row per class over the residues 0..L-1 (residues the class
// alone covers dark) and a multiplicity row beneath, holes red. Beyond that: a grid of
// r mod A against r mod B for coprime A * B = L, where each class is a set of whole rows
// and columns, shaded by multiplicity; large grids are drawn in bins, red when a bin holds
// a hole (ringed when the bin is small, so a single hole shows) and else shaded by its
// mean multiplicity.
#include <amberlode/amberlode.h>

#include <algorithm>
#include <charconv>

namespace amberlode {

namespace {

constexpr uint32_t LINEAR_LIMIT = 2048;
constexpr uint32_t MAX_BINS = 180;  // per axis of the grid
constexpr const char* HOLE = "#d62728";
constexpr const char* SHADES[] = {HOLE, "#1d3f7a", "#5b82c4", "#9fb8e0", "#d6e0f2"};
constexpr const char* COVERED = "#a9bfe3";
constexpr int LEFT = 150;
constexpr int TOP = 64;
constexpr int FONT = 13;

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

// Two decimals at most; to_chars, unlike printf, ignores the caller's locale.
std::string num(double v) {
  char buf[64];
  const auto end = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 2).ptr;
  std::string s(buf, end);
  while (s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  return s;
}

struct Size {
  int width;
  int height;
};

const char* shade(uint64_t multiplicity) { return SHADES[std::min<uint64_t>(multiplicity, 4)]; }

void rect(std::string* out, double x, double y, double w, double h, const char* fill) {
  *out += "<rect x=\"" + num(x) + "\" y=\"" + num(y) + "\" width=\"" + num(w) + "\" height=\"" +
          num(h) + "\" fill=\"" + fill + "\"/>\n";
}

void text(std::string* out, double x, double y, std::string_view s, const char* anchor = "start",
          int size = FONT, const char* fill = "#000000") {
  *out += "<text x=\"" + num(x) + "\" y=\"" + num(y) + "\" font-size=\"" + std::to_string(size) +
          "\" text-anchor=\"" + anchor + "\" fill=\"" + fill + "\">" + escape(s) + "</text>\n";
}

// Multiplicity of every residue, saturating at 65535: 2 bytes per residue, and the
// shading only tells 0, 1, 2, 3 and 4 or more apart.
std::vector<uint16_t> multiplicities(const Report& r) {
  const auto period = static_cast<uint32_t>(r.period);  // exact: at most SAFETY_LIMIT
  std::vector<uint16_t> m(period, 0);
  for (const ClassReport& c : r.classes) {
    const auto n = static_cast<uint32_t>(c.modulus);
    for (auto x = static_cast<uint32_t>(c.residue % c.modulus); x < period; x += n) {
      if (m[x] != 0xFFFF) ++m[x];
    }
  }
  return m;
}

void legend(std::string* out, double y) {
  const char* labels[] = {"uncovered", "covered once", "twice", "3 times", "4 or more"};
  double x = LEFT;
  for (int i = 0; i < 5; ++i) {
    rect(out, x, y - 11, 12, 12, SHADES[i]);
    text(out, x + 17, y, labels[i]);
    x += 30 + 8.0 * static_cast<double>(std::string_view(labels[i]).size());
  }
}

std::string subtitle(const Report& r) {
  return std::to_string(r.count) + (r.count == 1 ? " class" : " classes") + ", period " +
         to_decimal(r.period) + ", " + std::to_string(r.uncovered_count) +
         " uncovered, largest multiplicity " + std::to_string(r.max_multiplicity);
}

// One row per class and the multiplicity row, over every residue.
Size linear(const Report& r, std::string* body) {
  const auto period = static_cast<uint32_t>(r.period);
  const std::vector<uint16_t> mult = multiplicities(r);
  const double cw = std::min(28.0, 1000.0 / period);
  const size_t k = r.classes.size();
  const double rh = k <= 48 ? 18.0 : std::max(3.0, 864.0 / static_cast<double>(k));
  const double grid_w = cw * period;
  const double rows_h = rh * static_cast<double>(k);
  // Holes as a faint red band through the class rows.
  for (uint32_t x = 0; x < period; ++x) {
    if (mult[x] == 0) rect(body, LEFT + x * cw, TOP, cw, rows_h, "#f6c9c9");
  }
  for (size_t i = 0; i < k; ++i) {
    const ClassReport& c = r.classes[i];
    const double y = TOP + rh * static_cast<double>(i);
    rect(body, LEFT, y + rh - 1, grid_w, 1, "#e4e4e4");
    if (rh >= 12) {
      text(body, LEFT - 8, y + rh - 5,
           to_decimal(c.residue) + " (mod " + to_decimal(c.modulus) + ")", "end");
    }
    const auto n = static_cast<uint32_t>(c.modulus);
    for (auto x = static_cast<uint32_t>(c.residue % c.modulus); x < period; x += n) {
      rect(body, LEFT + x * cw, y + 1, std::max(cw - (cw >= 4 ? 1 : 0), 0.5), rh - 3,
           mult[x] == 1 ? SHADES[1] : COVERED);
    }
  }
  const double my = TOP + rows_h + 8;
  text(body, LEFT - 8, my + 15, "multiplicity", "end");
  for (uint32_t x = 0; x < period; ++x) {
    rect(body, LEFT + x * cw, my, cw, 20, shade(mult[x]));
    if (cw >= 14) {
      text(body, LEFT + (x + 0.5) * cw, my + 15, std::to_string(mult[x]), "middle", 11,
           mult[x] <= 2 ? "#ffffff" : "#000000");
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
    text(body, LEFT + (x + 0.5) * cw, ty, std::to_string(x), "middle", 11);
  }
  text(body, LEFT - 8, ty, "residue", "end", 11);
  // What the class rows show.
  const double cy = ty + 26;
  text(body, LEFT - 8, cy, "class rows", "end");
  rect(body, LEFT, cy - 11, 12, 12, SHADES[1]);
  text(body, LEFT + 17, cy, "this class alone");
  rect(body, LEFT + 170, cy - 11, 12, 12, COVERED);
  text(body, LEFT + 187, cy, "shared with another class");
  rect(body, LEFT + 410, cy - 11, 12, 12, "#f6c9c9");
  text(body, LEFT + 427, cy, "uncovered");
  text(body, LEFT - 8, cy + 24, "multiplicity", "end");
  legend(body, cy + 24);
  return {static_cast<int>(std::max(LEFT + grid_w + 24, LEFT + 560.0)), static_cast<int>(cy + 40)};
}

// Coprime A <= B with A * B = L and B / A least; A = 1 when L is a prime power.
std::pair<uint32_t, uint32_t> split(uint32_t period) {
  std::vector<uint32_t> powers;
  uint32_t rest = period;
  for (uint32_t p = 2; p <= rest / p; ++p) {
    if (rest % p != 0) continue;
    uint32_t q = 1;
    while (rest % p == 0) rest /= p, q *= p;
    powers.push_back(q);
  }
  if (rest > 1) powers.push_back(rest);
  std::pair<uint32_t, uint32_t> best{1, period};
  for (uint32_t mask = 0; mask < (1u << powers.size()); ++mask) {
    uint32_t a = 1;
    for (size_t i = 0; i < powers.size(); ++i) {
      if (mask & (1u << i)) a *= powers[i];
    }
    const uint32_t b = period / a;
    if (a <= b && a > best.first) best = {a, b};
  }
  return best;
}

// The grid of r mod A (rows) against r mod B (columns), in bins.
Size grid(const Report& r, std::string* body) {
  const auto period = static_cast<uint32_t>(r.period);
  auto [a, b] = split(period);
  // A prime power has no coprime split: rows are then r div W, columns r mod W.
  const bool coprime = a > 1;
  if (!coprime) {
    uint32_t p = 2;
    while (period % p != 0) ++p;
    uint32_t w = 1;
    while (uint64_t{w} * w < period) w *= p;  // p^ceil(e/2) for L = p^e: it divides L
    a = period / w;
    b = w;
  }
  const uint32_t rows = std::min(a, MAX_BINS);
  const uint32_t cols = std::min(b, MAX_BINS);
  // Per bin: whether it holds a hole, and the sum of its multiplicities and its size.
  std::vector<uint8_t> hole(size_t{rows} * cols, 0);
  std::vector<uint64_t> sum(size_t{rows} * cols, 0);
  std::vector<uint32_t> size(size_t{rows} * cols, 0);
  {
    const std::vector<uint16_t> mult = multiplicities(r);
    uint32_t x = 0;
    uint32_t y = 0;
    for (uint32_t v = 0; v < period; ++v) {
      // Exact in 64 bits: x < a <= 10^8 and rows <= MAX_BINS.
      const size_t i = static_cast<size_t>(uint64_t{x} * rows / a) * cols +
                       static_cast<size_t>(uint64_t{y} * cols / b);
      hole[i] |= mult[v] == 0;
      sum[i] += mult[v];
      ++size[i];
      if (coprime) {
        if (++x == a) x = 0;
        if (++y == b) y = 0;
      } else if (++y == b) {
        y = 0;
        ++x;
      }
    }
  }
  // Red for a hole, else the mean multiplicity rounded (exact for a bin of one residue).
  const auto fill_of = [&](size_t i) {
    if (hole[i]) return HOLE;
    return shade(size[i] == 0 ? 0 : (sum[i] + size[i] / 2) / size[i]);
  };
  const double cell = std::min(24.0, 720.0 / std::max(rows, cols));
  for (uint32_t i = 0; i < rows; ++i) {
    uint32_t j = 0;
    while (j < cols) {
      const char* fill = fill_of(size_t{i} * cols + j);
      uint32_t end = j + 1;
      while (end < cols && fill_of(size_t{i} * cols + end) == fill) ++end;
      rect(body, LEFT + j * cell, TOP + 20 + i * cell, (end - j) * cell, cell, fill);
      j = end;
    }
  }
  // Small cells with a hole get a red ring too, so that a single hole is seen.
  if (cell < 8) {
    size_t rings = 0;
    for (size_t i = 0; i < hole.size() && rings < 100; ++i) {
      if (!hole[i]) continue;
      ++rings;
      const size_t row = i / cols;  // the bin's row and column
      const size_t col = i % cols;
      const double cx = LEFT + (static_cast<double>(col) + 0.5) * cell;
      const double cy = TOP + 20 + (static_cast<double>(row) + 0.5) * cell;
      *body += "<circle cx=\"" + num(cx) + "\" cy=\"" + num(cy) +
               "\" r=\"9\" fill=\"none\" stroke=\"" + HOLE + "\" stroke-width=\"2\"/>\n";
    }
  }
  const double w = cols * cell;
  const double h = rows * cell;
  const std::string sa = std::to_string(a);
  const std::string sb = std::to_string(b);
  text(body, LEFT, TOP + 14,
       coprime ? "columns: r mod " + sb + " (0 to " + std::to_string(b - 1) + ")"
               : "columns: r mod " + sb);
  text(body, LEFT - 8, TOP + 34, coprime ? "rows: r mod " + sa : "rows: r div " + sb, "end");
  text(body, LEFT - 8, TOP + 52, "0 to " + std::to_string(a - 1), "end");
  if (rows < a || cols < b) {
    text(body, LEFT, TOP + 20 + h + 18,
         "each cell a bin of about " + std::to_string((a + rows - 1) / rows) + " x " +
             std::to_string((b + cols - 1) / cols) +
             " residues: red when it holds a hole, else shaded by its mean multiplicity",
         "start", 11);
  }
  legend(body, TOP + 20 + h + 44);
  return {static_cast<int>(LEFT + std::max(w, 560.0) + 24), static_cast<int>(TOP + 20 + h + 60)};
}

}  // namespace

std::string report_svg(const Report& r) {
  std::string body;
  Size size{720, 100};
  std::string title = r.line.empty() ? "no verdict: " + r.verdict.reason : r.line;
  if (!r.analysed) {
    text(&body, 16, 48, "not analysed: the report of this family is its verdict alone");
  } else {
    text(&body, 16, 46, subtitle(r));
    size = r.period <= LINEAR_LIMIT ? linear(r, &body) : grid(r, &body);
  }
  const int height = size.height;
  // A character of the 14-pixel monospaced title is about 8.5 pixels wide.
  const int width = std::max(size.width, 32 + static_cast<int>(title.size() * 9));
  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  out += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(width) +
         "\" height=\"" + std::to_string(height) + "\" viewBox=\"0 0 " + std::to_string(width) +
         " " + std::to_string(height) + "\" font-family=\"DejaVu Sans Mono, monospace\">\n";
  out += "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
  text(&out, 16, 24, title, "start", 14);
  out += body;
  out += "</svg>\n";
  return out;
}

}  // namespace amberlode

// The report as JSON, described by doc/report-schema.json. The members are the fields of
// `Report` with the same names, written from one table of rows per struct, in the schema's
// order; the members of a group of figures the report does not hold are left out. Every u128 is a
// string of decimal digits, so that no reader rounds it; every other integer is a count of residues
// or of classes held in memory, far below 2^53, and is a JSON number.
#include <amberlode/amberlode.h>

#include <charconv>

#include "lib/rule_name.h"

namespace amberlode {

namespace {

// Schema version: raised whenever a member is added, renamed or removed or changes its type.
constexpr int SCHEMA_VERSION = 3;

class Json {
 public:
  std::string out;

  void key(std::string_view name) {
    if (!first_) out += ",";
    if (newline_) {
      out += '\n';
      out.append(indent_, ' ');
    } else {
      out += ' ';
    }
    first_ = false;
    string(name);
    out += ": ";
  }
  void string(std::string_view s) {
    out += '"';
    for (const char ch : s) {
      const auto c = static_cast<unsigned char>(ch);
      if (c == '"' || c == '\\') {
        out += '\\';
        out += ch;
      } else if (c == '\n') {
        out += "\\n";
      } else if (c == '\t') {
        out += "\\t";
      } else if (c < 0x20 || c == 0x7F) {
        const char* hex = "0123456789abcdef";
        out += "\\u00";
        out += hex[c >> 4];
        out += hex[c & 15];
      } else {
        out += ch;  // UTF-8 passes through: every text here is valid UTF-8
      }
    }
    out += '"';
  }
  void big(u128 v) { string(to_decimal(v)); }
  void number(uint64_t v) { out += std::to_string(v); }
  void boolean(bool b) { out += b ? "true" : "false"; }
  void real(double d) {
    char buf[32];
    const auto end = std::to_chars(buf, buf + sizeof buf, d).ptr;
    out.append(buf, end);
  }
  template <typename T, typename F>
  void array(const std::vector<T>& items, F each) {
    out += "[";
    for (size_t i = 0; i < items.size(); ++i) {
      if (i > 0) out += ", ";
      each(items[i]);
    }
    out += "]";
  }
  // An object; `multiline` puts each member on a line of its own.
  template <typename F>
  void object(bool multiline, F members) {
    const bool outer_first = first_;
    const bool outer_newline = newline_;
    out += "{";
    first_ = true;
    newline_ = multiline;
    indent_ += 2;
    members();
    indent_ -= 2;
    if (multiline) {
      out += '\n';
      out.append(indent_, ' ');
    } else {
      out += ' ';
    }
    out += "}";
    first_ = outer_first;
    newline_ = outer_newline;
  }

 private:
  bool first_ = true;
  bool newline_ = true;
  size_t indent_ = 0;
};

// One member of an object: its name, how the value is written from the struct, and the
// group of figures it belongs to (none: always written).
template <typename T>
struct Member {
  std::string_view name;
  void (*write)(Json&, const T&);
  Figures group = Figures::none;
};

template <typename T, typename V>
T class_of(V T::*);
template <auto Field>
using Of = decltype(class_of(Field));

template <auto Field>
void big(Json& j, const Of<Field>& o) {
  j.big(o.*Field);
}
template <auto Field>
void number(Json& j, const Of<Field>& o) {
  j.number(o.*Field);
}
template <auto Field>
void boolean(Json& j, const Of<Field>& o) {
  j.boolean(o.*Field);
}
template <auto Field>
void string(Json& j, const Of<Field>& o) {
  j.string(o.*Field);
}
template <auto Field>
void numbers(Json& j, const Of<Field>& o) {
  j.array(o.*Field, [&j](uint64_t v) { j.number(v); });
}
template <auto Field>
void bigs(Json& j, const Of<Field>& o) {
  j.array(o.*Field, [&j](u128 v) { j.big(v); });
}

template <Analysis Value>
void analysis_is(Json& j, const Report& r) {
  j.boolean(r.analysis == Value);
}
template <typename T, size_t N>
void object(Json& j, bool multiline, const T& o, const Member<T> (&members)[N]) {
  j.object(multiline, [&] {
    for (const Member<T>& m : members) {
      j.key(m.name);
      m.write(j, o);
    }
  });
}

constexpr Member<Verdict> VERDICT[] = {
    {"kind", [](Json& j, const Verdict& v) { j.string(kind_name(v.kind)); }},
    {"rule", [](Json& j, const Verdict& v) { j.string(rule_name(v.rule)); }},
    {"reason", string<&Verdict::reason>},
    {"count", number<&Verdict::count>},
    {"cutoff", big<&Verdict::cutoff>},
    {"period", big<&Verdict::period>},
    {"class_number", number<&Verdict::class_number>},
    {"residue", big<&Verdict::residue>},
};

constexpr Member<RuleBreak> RULE_BREAK[] = {
    {"rule", [](Json& j, const RuleBreak& b) { j.string(rule_name(b.rule)); }},
    {"classes", numbers<&RuleBreak::classes>},
};

constexpr Member<ClassReport> CLASS[] = {
    {"number", number<&ClassReport::number>},
    {"modulus", big<&ClassReport::modulus>},
    {"residue", big<&ClassReport::residue>},
    {"private_count", number<&ClassReport::private_count>},
    {"has_witness", boolean<&ClassReport::has_witness>},
    {"witness", big<&ClassReport::witness>},
    {"contained_in", number<&ClassReport::contained_in>},
    {"shrinkable", boolean<&ClassReport::shrinkable>},
    {"shrink_residue", big<&ClassReport::shrink_residue>},
    {"shrink_modulus", big<&ClassReport::shrink_modulus>},
};

std::string_view layout_name(Picture::Layout layout) {
  switch (layout) {
    case Picture::Layout::line:
      return "line";
    case Picture::Layout::grid:
      return "grid";
    case Picture::Layout::power_grid:
      return "power_grid";
    case Picture::Layout::none:
      break;
  }
  return "none";
}

// Each bin as [residues, uncovered, least, most, total]: a row of the grid to a line, or
// 16 residues of the line.
void picture_bins(Json& j, const Picture& p) {
  const size_t per_line = p.layout == Picture::Layout::line ? 16 : p.columns;
  j.out += "[";
  for (size_t i = 0; i < p.bins.size(); ++i) {
    const PictureBin& b = p.bins[i];
    if (i > 0) j.out += ",";
    j.out += i % per_line == 0 ? "\n      " : " ";
    // Each bin is written into one buffer: 5 numbers of at most 20 digits and separators.
    char buf[128];
    char* end = buf;
    const uint64_t figures[] = {b.residues, b.uncovered, b.least, b.most, b.total};
    for (size_t f = 0; f < 5; ++f) {
      *end++ = f == 0 ? '[' : ',';
      if (f > 0) *end++ = ' ';
      end = std::to_chars(end, buf + sizeof buf, figures[f]).ptr;
    }
    *end++ = ']';
    j.out.append(buf, end);
  }
  j.out += p.bins.empty() ? "]" : "\n    ]";
}

constexpr Member<Picture> PICTURE[] = {
    {"layout", [](Json& j, const Picture& p) { j.string(layout_name(p.layout)); }},
    {"row_values", number<&Picture::row_values>},
    {"column_values", number<&Picture::column_values>},
    {"rows", number<&Picture::rows>},
    {"columns", number<&Picture::columns>},
    {"bins", picture_bins},
};

constexpr Member<Report> REPORT[] = {
    {"version", [](Json& j, const Report&) { j.number(SCHEMA_VERSION); }},
    {"line", [](Json& j, const Report& r) { j.string(verdict_line(r.verdict)); }},
    {"status", nullptr},  // the exit status the caller gives, when it gives one
    {"verdict", [](Json& j, const Report& r) { object(j, false, r.verdict, VERDICT); }},
    {"analysed", analysis_is<Analysis::analysed>},
    {"out_of_memory", analysis_is<Analysis::out_of_memory>},
    {"too_costly", analysis_is<Analysis::too_costly>},
    {"rule_breaks",
     [](Json& j, const Report& r) {
       j.array(r.rule_breaks, [&j](const RuleBreak& b) { object(j, false, b, RULE_BREAK); });
     }},
    {"count", number<&Report::count>},
    {"cutoff", big<&Report::cutoff>},
    {"period", big<&Report::period>},
    {"least_modulus", big<&Report::least_modulus>},
    {"largest_modulus", big<&Report::largest_modulus>},
    {"density_numerator", big<&Report::density_numerator>},
    {"density_denominator", big<&Report::density_denominator>},
    {"density_decimal", string<&Report::density_decimal>},
    {"uncovered_count", number<&Report::uncovered_count>, Figures::coverage},
    {"covered_share", [](Json& j, const Report& r) { j.real(r.covered_share); }, Figures::coverage},
    {"first_holes", bigs<&Report::first_holes>, Figures::coverage},
    {"hole_period", big<&Report::hole_period>, Figures::coverage},
    {"hole_class_count", number<&Report::hole_class_count>, Figures::coverage},
    {"hole_classes", bigs<&Report::hole_classes>, Figures::coverage},
    {"multiplicity", numbers<&Report::multiplicity>, Figures::coverage},
    {"max_multiplicity", number<&Report::max_multiplicity>, Figures::coverage},
    {"exact", boolean<&Report::exact>, Figures::coverage},
    // One class to a line.
    {"classes",
     [](Json& j, const Report& r) {
       j.out += "[";
       for (size_t i = 0; i < r.classes.size(); ++i) {
         j.out += i == 0 ? "\n    " : ",\n    ";
         object(j, false, r.classes[i], CLASS);
       }
       j.out += r.classes.empty() ? "]" : "\n  ]";
     },
     Figures::classes},
    {"inessential", numbers<&Report::inessential>, Figures::classes},
    {"covers", boolean<&Report::covers>, Figures::coverage},
    {"irredundant", numbers<&Report::irredundant>, Figures::subfamily},
    {"irredundant_text", string<&Report::irredundant_text>, Figures::subfamily},
    {"picture", [](Json& j, const Report& r) { object(j, true, r.picture, PICTURE); },
     Figures::picture},
};

}  // namespace

std::string report_json(const Report& r, std::optional<int> status) {
  Json j;
  j.object(true, [&] {
    for (const Member<Report>& m : REPORT) {
      if (m.group != Figures::none && !has_any_figures(r.figures, m.group)) continue;
      if (m.write == nullptr) {
        if (!status) continue;
        j.key(m.name);
        j.number(static_cast<uint64_t>(*status));  // the caller's: not a field of Report
      } else {
        j.key(m.name);
        m.write(j, r);
      }
    }
  });
  j.out += "\n";
  return std::move(j.out);
}

}  // namespace amberlode

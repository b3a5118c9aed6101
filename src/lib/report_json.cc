// The report as JSON, described by doc/report-schema.json. The members are the fields of
// `Report` with the same names, always all of them. Every u128 is a string of decimal
// digits, so that no reader rounds it; every other integer is a count of residues or of
// classes held in memory, far below 2^53, and is a JSON number.
#include <amberlode/amberlode.h>

#include <charconv>

#include "lib/rule_name.h"

namespace amberlode {

namespace {

// Schema version: raised whenever a member is renamed, removed or changes its type.
constexpr int SCHEMA_VERSION = 1;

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

}  // namespace

std::string report_json(const Report& r, int status) {
  Json j;
  const auto numbers = [&j](uint64_t v) { j.number(v); };
  const auto bigs = [&j](u128 v) { j.big(v); };
  j.object(true, [&] {
    j.key("version");
    j.number(SCHEMA_VERSION);
    j.key("line");
    j.string(r.line);
    j.key("status");
    j.number(static_cast<uint64_t>(status));
    j.key("verdict");
    j.object(false, [&] {
      const Verdict& v = r.verdict;
      j.key("kind");
      j.string(kind_name(v.kind));
      j.key("rule");
      j.string(rule_name(v.rule));
      j.key("reason");
      j.string(v.reason);
      j.key("count");
      j.number(v.count);
      j.key("cutoff");
      j.big(v.cutoff);
      j.key("period");
      j.big(v.period);
      j.key("class_number");
      j.number(v.class_number);
      j.key("residue");
      j.big(v.residue);
    });
    j.key("analysed");
    j.boolean(r.analysed);
    j.key("out_of_memory");
    j.boolean(r.out_of_memory);
    j.key("rule_breaks");
    j.array(r.rule_breaks, [&](const RuleBreak& b) {
      j.object(false, [&] {
        j.key("rule");
        j.string(rule_name(b.rule));
        j.key("classes");
        j.array(b.classes, numbers);
      });
    });
    j.key("count");
    j.number(r.count);
    j.key("cutoff");
    j.big(r.cutoff);
    j.key("period");
    j.big(r.period);
    j.key("least_modulus");
    j.big(r.least_modulus);
    j.key("largest_modulus");
    j.big(r.largest_modulus);
    j.key("density_numerator");
    j.big(r.density_numerator);
    j.key("density_denominator");
    j.big(r.density_denominator);
    j.key("density_decimal");
    j.string(r.density_decimal);
    j.key("uncovered_count");
    j.number(r.uncovered_count);
    j.key("covered_share");
    j.real(r.covered_share);
    j.key("first_holes");
    j.array(r.first_holes, bigs);
    j.key("hole_period");
    j.big(r.hole_period);
    j.key("hole_class_count");
    j.number(r.hole_class_count);
    j.key("hole_classes");
    j.array(r.hole_classes, bigs);
    j.key("multiplicity");
    j.array(r.multiplicity, numbers);
    j.key("max_multiplicity");
    j.number(r.max_multiplicity);
    j.key("exact");
    j.boolean(r.exact);
    j.key("classes");
    j.out += "[";
    for (size_t i = 0; i < r.classes.size(); ++i) {
      const ClassReport& c = r.classes[i];
      j.out += i == 0 ? "\n    " : ",\n    ";
      j.object(false, [&] {
        j.key("number");
        j.number(c.number);
        j.key("modulus");
        j.big(c.modulus);
        j.key("residue");
        j.big(c.residue);
        j.key("private_count");
        j.number(c.private_count);
        j.key("has_witness");
        j.boolean(c.has_witness);
        j.key("witness");
        j.big(c.witness);
        j.key("contained_in");
        j.number(c.contained_in);
        j.key("shrinkable");
        j.boolean(c.shrinkable);
        j.key("shrink_residue");
        j.big(c.shrink_residue);
        j.key("shrink_modulus");
        j.big(c.shrink_modulus);
      });
    }
    j.out += r.classes.empty() ? "]" : "\n  ]";
    j.key("inessential");
    j.array(r.inessential, numbers);
    j.key("covers");
    j.boolean(r.covers);
    j.key("irredundant");
    j.array(r.irredundant, numbers);
    j.key("irredundant_text");
    j.string(r.irredundant_text);
  });
  j.out += "\n";
  return std::move(j.out);
}

}  // namespace amberlode

// The outputs of amberlode-search: the candidate file and the JSON answer.
#include "find/answer.h"

#include <algorithm>
#include <cstdio>

namespace amberlode::find {

namespace {

void sort_classes(std::vector<ResidueClass>* classes) {
  std::sort(classes->begin(), classes->end(), [](const ResidueClass& p, const ResidueClass& q) {
    return p.modulus != q.modulus ? p.modulus < q.modulus : p.residue < q.residue;
  });
}

// Appends in place: g++ 12 at -O3 warns (-Wrestrict, wrongly) on concatenations of
// temporary strings.
void append_quoted(std::string* s, u128 n) {
  *s += '"';
  *s += to_decimal(n);
  *s += '"';
}

}  // namespace

std::string_view status_name(SearchAnswer::Status status) {
  switch (status) {
    case SearchAnswer::Status::found:
      return "found";
    case SearchAnswer::Status::none:
      return "none";
    case SearchAnswer::Status::stopped:
      break;
  }
  return "stopped";
}

std::string candidate_text(std::vector<ResidueClass> classes) {
  sort_classes(&classes);
  std::string text = to_decimal(classes.empty() ? 0 : classes.back().modulus);
  text += '\n';
  text += std::to_string(classes.size());
  text += '\n';
  for (const ResidueClass& c : classes) {
    text += to_decimal(c.modulus);
    text += ' ';
    text += to_decimal(c.residue);
    text += '\n';
  }
  return text;
}

std::string answer_json(const SearchAnswer& answer) {
  std::vector<ResidueClass> classes = answer.classes;
  sort_classes(&classes);
  std::string s = "{\"status\": \"";
  s += status_name(answer.status);
  s += "\", \"classes\": [";
  for (size_t i = 0; i < classes.size(); ++i) {
    if (i > 0) s += ", ";
    s += '[';
    append_quoted(&s, classes[i].modulus);
    s += ", ";
    append_quoted(&s, classes[i].residue);
    s += ']';
  }
  s += "], \"uncovered\": ";
  append_quoted(&s, answer.uncovered);
  s += ", \"period\": ";
  append_quoted(&s, answer.period);
  // Milliseconds are what a run's time is worth; %.3f never needs more than the buffer.
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%.3f", answer.seconds);
  s += ", \"seconds\": ";
  s += seconds;
  s += ", \"nodes\": ";
  s += std::to_string(answer.nodes);
  s += ", \"seed\": ";
  append_quoted(&s, answer.seed);
  s += "}\n";
  return s;
}

}  // namespace amberlode::find

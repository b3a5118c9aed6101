// The plain certificate reader of the tests; see plain_checker.h.
#include "verify/certificate/plain_checker.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <utility>
#include <vector>

namespace amberlode::testing {
namespace {

using Class = std::pair<u128, u128>;  // (m, r)

std::optional<u128> number(const std::string& s) {
  if (s.empty() || s.size() > 39 || (s.size() > 1 && s[0] == '0')) return std::nullopt;
  u128 v = 0;
  for (const char ch : s) {
    if (ch < '0' || ch > '9') return std::nullopt;
    const u128 next = v * 10 + static_cast<unsigned>(ch - '0');
    if (next / 10 != v) return std::nullopt;
    v = next;
  }
  return v;
}

u128 gcd(u128 a, u128 b) {
  while (b != 0) a = std::exchange(b, a % b);
  return a;
}

struct Line {
  size_t number;
  std::vector<std::string> fields;
};

class Reader {
 public:
  Reader(std::span<const ResidueClass> family, std::string_view text) : family_(family) {
    std::istringstream in{std::string(text)};
    std::string raw;
    size_t n = 0;
    while (std::getline(in, raw)) {
      ++n;
      std::istringstream words(raw);
      Line line{n, {}};
      for (std::string w; words >> w;) line.fields.push_back(w);
      if (line.fields.empty() || line.fields[0][0] == '#') continue;
      lines_.push_back(line);
    }
  }

  std::string run() {
    u128 period = 1;
    for (const ResidueClass& c : family_) period = period / gcd(period, c.modulus) * c.modulus;
    if (lines_.size() < 2) return "line 1: too short";
    const Line& head = lines_[0];
    if (head.fields.size() != 4 || head.fields[0] != "covcert" || head.fields[1] != "1" ||
        number(head.fields[2]) != u128{family_.size()} || number(head.fields[3]) != period) {
      return fault(head, "bad header");
    }
    const Line& verdict = lines_[1];
    if (verdict.fields[0] == "HOLE") {
      const auto h = verdict.fields.size() == 2 ? number(verdict.fields[1]) : std::nullopt;
      if (!h || *h >= period) return fault(verdict, "bad hole");
      for (const ResidueClass& c : family_) {
        if (*h % c.modulus == c.residue) return fault(verdict, "not a hole");
      }
      return lines_.size() == 2 ? "" : fault(lines_[2], "text after a hole");
    }
    size_t witnessed = family_.size();
    size_t left_out = family_.size();  // the class the root may not use
    if (verdict.fields[0] == "INESSENTIAL") {
      const auto i = verdict.fields.size() == 2 ? number(verdict.fields[1]) : std::nullopt;
      if (!i || *i < 1 || *i > family_.size()) return fault(verdict, "bad class");
      witnessed = static_cast<size_t>(*i) - 1;
      left_out = witnessed;
    } else if (verdict.fields.size() != 1 || verdict.fields[0] != "PASS") {
      return fault(verdict, "bad verdict");
    }
    if (lines_.size() < 4) return "too short";
    const Line& w = lines_[2];
    if (w.fields[0] != "W" || w.fields.size() != witnessed + 1) return fault(w, "bad witnesses");
    for (size_t j = 0; j < witnessed; ++j) {
      const auto x = number(w.fields[j + 1]);
      if (!x || *x >= period) return fault(w, "bad witness");
      for (size_t i = 0; i < family_.size(); ++i) {
        const bool in = *x % family_[i].modulus == family_[i].residue;
        if (in != (i == j)) return fault(w, "witness " + std::to_string(j + 1) + " is wrong");
      }
    }
    for (size_t n = 3; n < lines_.size(); ++n) {
      if (const std::string e = node(lines_[n]); !e.empty()) return fault(lines_[n], e);
    }
    std::set<Class> allowed;
    for (size_t i = 0; i < family_.size(); ++i) {
      if (i != left_out) allowed.insert({family_[i].modulus, family_[i].residue});
    }
    for (const Class& c : nodes_.back()) {
      if (allowed.count(c) == 0) return fault(lines_.back(), "root class not in the family");
    }
    return "";
  }

 private:
  std::string fault(const Line& line, const std::string& what) const {
    return "line " + std::to_string(line.number) + ": " + what;
  }

  std::string node(const Line& line) {
    const std::vector<std::string>& f = line.fields;
    size_t at = 1;
    u128 prime = 0;
    std::vector<u128> children;
    if (f[0] == "S") {
      if (f.size() < 2) return "short split";
      const auto p = number(f[1]);
      if (!p || *p < 2) return "bad p";
      prime = *p;
      for (at = 2; at < f.size() && f[at] != ";"; ++at) {
        const auto c = number(f[at]);
        if (!c || *c >= nodes_.size()) return "bad child";
        children.push_back(*c);
      }
      if (at == f.size()) return "no ;";
      ++at;
    } else if (f[0] != "D") {
      return "bad node";
    }
    if ((f.size() - at) % 2 != 0) return "odd class fields";
    std::vector<Class> classes;
    for (; at < f.size(); at += 2) {
      const auto m = number(f[at]);
      const auto r = number(f[at + 1]);
      if (!m || !r || *m < 1 || *r >= *m) return "bad class";
      if (!classes.empty() && !(classes.back() < Class{*m, *r})) return "classes out of order";
      classes.push_back({*m, *r});
    }
    std::string e = prime == 0 ? direct(classes) : split(classes, prime, children);
    nodes_.push_back(classes);
    return e;
  }

  static std::string direct(const std::vector<Class>& classes) {
    u128 m = 1;
    for (const auto& [n, r] : classes) {
      m = m / gcd(m, n) * n;
      if (m > (u128{1} << 20)) return "direct node too long";
    }
    std::vector<bool> covered(static_cast<size_t>(m), false);
    for (const auto& [n, r] : classes) {
      for (u128 s = r; s < m; s += n) covered[static_cast<size_t>(s)] = true;
    }
    return std::all_of(covered.begin(), covered.end(), [](bool b) { return b; })
               ? ""
               : "direct node does not cover";
  }

  std::string split(const std::vector<Class>& classes, u128 p, const std::vector<u128>& children) {
    struct Split {
      unsigned g;
      u128 rest;  // m'
    };
    std::vector<Split> parts;
    unsigned e = 0;
    for (const auto& [m, r] : classes) {
      u128 rest = m;
      unsigned g = 0;
      while (rest % p == 0) {
        rest /= p;
        ++g;
      }
      if (gcd(rest, p) != 1) return "p shares a factor";
      parts.push_back({g, rest});
      e = std::max(e, g);
    }
    const auto power = [&](unsigned k) {
      u128 x = 1;
      for (unsigned i = 0; i < k; ++i) x *= p;
      return x;
    };
    std::set<std::pair<unsigned, u128>> key_set = {{0, 0}};
    for (size_t j = 0; j < classes.size(); ++j) {
      key_set.insert({parts[j].g, classes[j].second % power(parts[j].g)});
    }
    const std::vector<std::pair<unsigned, u128>> keys(key_set.begin(), key_set.end());
    std::map<std::pair<unsigned, u128>, u128> inner;
    for (const auto& [g, c] : keys) {
      if (g == 0) continue;
      // The parent: the present key (d, c mod p^d) with the largest d < g.
      for (unsigned d = g; d-- > 0;) {
        if (key_set.count({d, c % power(d)}) != 0) {
          inner[{d, c % power(d)}] += power(e - g);
          break;
        }
      }
    }
    size_t q = 0;
    for (const auto& [d, c] : keys) {  // sorted by (d, c)
      if (inner[{d, c}] == power(e - d)) continue;
      if (q >= children.size()) return "too few children";
      std::set<Class> projected;
      for (size_t j = 0; j < classes.size(); ++j) {
        if (parts[j].g <= d && c % power(parts[j].g) == classes[j].second % power(parts[j].g)) {
          projected.insert({parts[j].rest, classes[j].second % parts[j].rest});
        }
      }
      for (const Class& k : nodes_[static_cast<size_t>(children[q])]) {
        if (projected.count(k) == 0) return "child holds a class outside its group";
      }
      ++q;
    }
    return q == children.size() ? "" : "too many children";
  }

  std::span<const ResidueClass> family_;
  std::vector<Line> lines_;
  std::vector<std::vector<Class>> nodes_;
};

}  // namespace

std::string plain_check_certificate(std::span<const ResidueClass> family,
                                    std::string_view certificate) {
  return Reader(family, certificate).run();
}

}  // namespace amberlode::testing

// The certificate benchmark: producing a certificate (certificate_classes) beside the check
// (check_classes) on the same family under the same options, on the heavy candidates, the
// adversarial ones, smaller covers, and beyond the command's limit the towers of Erdős's cover and
// WORST lifted by new primes. Each certificate run reports its proof's nodes, the classes its nodes
// list and its size in bytes. Before timing, every certificate is made twice (the same bytes), read
// back by the tests' plain checker, and held to 64 KiB. With AMBERLODE_CERTIFICATE_DIR set, each
// family and its certificate are also written there (NAME.txt and NAME.cert, "/" in a name as "_"),
// for timing the independent checker. Beside each certificate the Coq proof of the same verdict
// (coq_classes) is timed, and with AMBERLODE_COQ_DIR set it is written there as NAME.v (every
// character of the name that Coq does not take in a file name as "_"), for timing coqc on it.
#include <amberlode/amberlode.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "candidates.h"
#include "verify/certificate/plain_checker.h"

namespace amberlode::bench {
namespace {

struct Family {
  std::string name;
  std::vector<ResidueClass> classes;
  CertificateOptions options;
};

CheckOptions check_options(const CertificateOptions& o) { return {o.period_limit, o.work_budget}; }

void certificate(benchmark::State& state, const Family* f) {
  Certificate c;
  for (auto _ : state) {
    c = certificate_classes(f->classes.back().modulus, f->classes, f->options);
    benchmark::DoNotOptimize(c.text.data());
  }
  state.counters["nodes"] = static_cast<double>(c.nodes);
  state.counters["node_classes"] = static_cast<double>(c.node_classes);
  state.counters["bytes"] = static_cast<double>(c.text.size());
}

void coq(benchmark::State& state, const Family* f) {
  Certificate c;
  for (auto _ : state) {
    c = coq_classes(f->classes.back().modulus, f->classes, f->options);
    benchmark::DoNotOptimize(c.text.data());
  }
  state.counters["nodes"] = static_cast<double>(c.nodes);
  state.counters["node_classes"] = static_cast<double>(c.node_classes);
  state.counters["bytes"] = static_cast<double>(c.text.size());
}

// Writes the family's Coq proof into AMBERLODE_COQ_DIR when it is set.
bool write_coq(const Family& f) {
  const char* dir = std::getenv("AMBERLODE_COQ_DIR");
  if (dir == nullptr) return true;
  const Certificate c = coq_classes(f.classes.back().modulus, f.classes, f.options);
  std::string name = f.name;
  for (char& ch : name) {
    if (std::isalnum(static_cast<unsigned char>(ch)) == 0) ch = '_';
  }
  FILE* out = std::fopen((std::string(dir) + "/" + name + ".v").c_str(), "wb");
  const bool made = c.status == Certificate::Status::produced;
  if (!made || out == nullptr ||
      std::fwrite(c.text.data(), 1, c.text.size(), out) != c.text.size() || std::fclose(out) != 0) {
    std::fprintf(stderr, "certificate_bench: no Coq proof of %s: %s\n", f.name.c_str(),
                 made ? "cannot write it" : c.reason.c_str());
    return false;
  }
  return true;
}

void check(benchmark::State& state, const Family* f) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        check_classes(f->classes.back().modulus, f->classes, check_options(f->options)));
  }
}

// As in the sweep benchmark: towers of Erdős's cover of period 12^levels beyond 10^8,
// each also without its last class and with Selfridge's cover on top; and WORST lifted by
// the primes 17, 19, 29 (every divisor above 1 of the larger period as a modulus).
std::vector<Family> beyond(const Candidate& worst) {
  CertificateOptions wide;
  wide.period_limit = ~uint64_t{0};
  wide.work_budget = uint64_t{1} << 30;
  const std::vector<ResidueClass> erdos = {{2, 0}, {3, 0}, {4, 1}, {6, 5}, {12, 7}};
  const std::vector<ResidueClass> selfridge = {{2, 0},   {3, 1},   {4, 1},  {9, 3},
                                               {12, 11}, {18, 15}, {36, 27}};
  std::vector<Family> out;
  std::vector<ResidueClass> tower = erdos;
  for (int levels = 2; levels <= 17; ++levels) {
    tower = substitute_last(tower, erdos);
    if (levels < 8 || levels % 3 != 2) continue;  // 12^8, 12^11, 12^14, 12^17
    const std::string l = std::to_string(levels);
    out.push_back({"tower/12^" + l, tower, wide});
    out.push_back({"tower-hole/12^" + l, {tower.begin(), tower.end() - 1}, wide});
    if (levels <= 15) {
      out.push_back({"tower-selfridge/12^" + l + "*36", substitute_last(tower, selfridge), wide});
    }
  }
  for (const std::vector<uint64_t>& primes :
       std::vector<std::vector<uint64_t>>{{17}, {17, 19}, {17, 19, 29}}) {
    LiftedFamily f = lifted_worst(worst, primes);
    out.push_back({std::move(f.name), std::move(f.classes), wide});
  }
  return out;
}

// A greedy cover by the divisors of `period` from `least` up; `minimised` drops, in family
// order, each class the others still cover without, which leaves a minimal cover (a class
// kept was needed when it was tried, and dropping later classes only makes it more so).
Family greedy(std::string name, uint32_t period, uint32_t least, bool minimised) {
  std::vector<uint32_t> moduli;
  for (const uint32_t d : divisors_above_one(period)) {
    if (d >= least) moduli.push_back(d);
  }
  const std::optional<std::vector<uint32_t>> residues = greedy_residues(moduli, period, {});
  if (!residues) throw std::runtime_error(name + " does not cover");
  std::vector<ResidueClass> classes;
  for (size_t j = 0; j < moduli.size(); ++j) classes.push_back({moduli[j], (*residues)[j]});
  for (size_t j = 0; minimised && j < classes.size();) {
    std::vector<ResidueClass> rest = classes;
    rest.erase(rest.begin() + static_cast<std::ptrdiff_t>(j));
    if (check_classes(rest.back().modulus, rest).rule != Verdict::Rule::uncovered) {
      classes = std::move(rest);
    } else {
      ++j;
    }
  }
  return {std::move(name), std::move(classes), {}};
}

// The smaller covers of the examples and of a local search: examples/least-modulus-6.txt
// (53 classes, L = 5040), the greedy cover by the divisors from 4 of 10080, and the one by
// the divisors from 5 of 720720 made minimal.
std::vector<Family> smaller() {
  const uint32_t least_modulus_6[][2] = {
      {6, 4},     {7, 6},       {8, 1},      {9, 5},     {10, 3},    {12, 6},    {14, 7},
      {15, 6},    {16, 7},      {18, 8},     {20, 7},    {21, 15},   {24, 13},   {28, 24},
      {30, 9},    {35, 5},      {36, 2},     {40, 35},   {42, 18},   {45, 11},   {48, 31},
      {56, 0},    {60, 24},     {63, 29},    {70, 58},   {72, 53},   {80, 19},   {84, 12},
      {90, 29},   {105, 30},    {112, 28},   {120, 91},  {126, 74},  {140, 72},  {144, 143},
      {168, 165}, {180, 71},    {210, 45},   {240, 139}, {252, 236}, {280, 117}, {315, 65},
      {336, 84},  {360, 317},   {420, 177},  {504, 308}, {560, 95},  {630, 254}, {720, 539},
      {840, 717}, {1260, 1145}, {1680, 815}, {2520, 605}};
  Family example{"least-modulus-6", {}, {}};
  for (const auto& [n, a] : least_modulus_6) example.classes.push_back({n, a});
  std::vector<Family> out;
  out.push_back(std::move(example));
  out.push_back(greedy("divisors-from-4/10080", 10080, 4, false));
  out.push_back(greedy("divisors-from-5/720720-minimal", 720720, 5, true));
  return out;
}

// Stops the program unless the family's certificate is what the tables say it is.
bool acceptable(const Family& f) {
  const Certificate c = certificate_classes(f.classes.back().modulus, f.classes, f.options);
  const char* fault = nullptr;
  std::string read_back;
  if (c.status != Certificate::Status::produced) {
    fault = c.reason.c_str();
  } else if (certificate_classes(f.classes.back().modulus, f.classes, f.options).text != c.text) {
    fault = "not the same bytes twice";
  } else if (c.text.size() > size_t{64} * 1024) {
    fault = "more than 64 KiB";
  } else if (read_back = testing::plain_check_certificate(f.classes, c.text); !read_back.empty()) {
    fault = read_back.c_str();
  }
  if (fault == nullptr) {
    if (const char* dir = std::getenv("AMBERLODE_CERTIFICATE_DIR"); dir != nullptr) {
      std::string name = f.name;
      std::replace(name.begin(), name.end(), '/', '_');
      std::string family =
          to_decimal(f.classes.back().modulus) + " " + std::to_string(f.classes.size()) + "\n";
      for (const ResidueClass& k : f.classes) {
        family += to_decimal(k.modulus) + " " + to_decimal(k.residue) + "\n";
      }
      for (const auto& [suffix, text] :
           {std::pair<const char*, const std::string*>{".txt", &family},
            std::pair<const char*, const std::string*>{".cert", &c.text}}) {
        FILE* out = std::fopen((std::string(dir) + "/" + name + suffix).c_str(), "wb");
        if (out == nullptr || std::fwrite(text->data(), 1, text->size(), out) != text->size() ||
            std::fclose(out) != 0) {
          std::fprintf(stderr, "certificate_bench: cannot write %s%s\n", name.c_str(), suffix);
          return false;
        }
      }
    }
    return true;
  }
  std::fprintf(stderr, "certificate_bench: %s: %s\n", f.name.c_str(), fault);
  return false;
}

}  // namespace
}  // namespace amberlode::bench

int main(int argc, char** argv) {
  using namespace amberlode;
  using namespace amberlode::bench;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  std::vector<Family> families;
  try {
    std::vector<Candidate> candidates = {worst(), late_fail(), early_fail(), big_pass(), tiny()};
    for (Candidate& c : adversarial()) candidates.push_back(std::move(c));
    for (const Candidate& c : candidates) families.push_back({c.name, c.classes, {}});
    for (Family& f : smaller()) families.push_back(std::move(f));
    for (Family& f : beyond(candidates[0])) families.push_back(std::move(f));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "certificate_bench: %s\n", e.what());
    return 1;
  }
  for (const Family& f : families) {
    if (!acceptable(f) || !write_coq(f)) return 1;
    benchmark::RegisterBenchmark(("certificate/" + f.name).c_str(), certificate, &f)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("coq/" + f.name).c_str(), coq, &f)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("check/" + f.name).c_str(), check, &f)
        ->Unit(benchmark::kMicrosecond);
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

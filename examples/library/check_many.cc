// Checks many candidate families in-process on several threads, as a search program
// would: each worker builds families of residue classes and asks the library for the
// verdict, with no process started per candidate.
//
//   check_many [THREADS]
//
// Every family is Erdős's covering 0 (mod 2), 0 (mod 3), 1 (mod 4), 5 (mod 6), 7 (mod 12)
// with one residue changed; exactly one of them, the unchanged one, passes. The program
// prints how many families each verdict got and exits 0 when the counts are as expected.
#include <amberlode/amberlode.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

int main(int argc, char** argv) {
  const int threads = argc > 1 ? std::atoi(argv[1]) : 4;
  const std::vector<amberlode::ResidueClass> erdos = {{2, 0}, {3, 0}, {4, 1}, {6, 5}, {12, 7}};

  // Family number f changes class f / 12 to residue f % 12 (when that residue fits).
  std::vector<std::vector<amberlode::ResidueClass>> families;
  for (size_t c = 0; c < erdos.size(); ++c) {
    for (unsigned r = 0; r < erdos[c].modulus; ++r) {
      std::vector<amberlode::ResidueClass> family = erdos;
      family[c].residue = r;
      families.push_back(family);
    }
  }

  std::atomic<size_t> next{0}, passed{0}, failed{0};
  std::vector<std::thread> workers;
  workers.reserve(static_cast<size_t>(threads));
  for (int t = 0; t < threads; ++t) {
    workers.emplace_back([&] {
      for (size_t i; (i = next++) < families.size();) {
        const amberlode::Verdict v = amberlode::check_classes(12, families[i]);
        (v.kind == amberlode::Verdict::Kind::pass ? passed : failed)++;
      }
    });
  }
  for (std::thread& w : workers) w.join();

  // The text entry point gives the same verdict as the command.
  const amberlode::Verdict text = amberlode::check_text("12 5 2 0 3 0 4 1 6 5 12 7\n");
  std::fputs(amberlode::verdict_line(text).c_str(), stdout);
  std::printf("%zu families: %zu pass, %zu fail\n", families.size(), passed.load(), failed.load());
  // Each of the 5 classes contributes its unchanged residue once: 5 passing families.
  return passed == erdos.size() && failed == families.size() - erdos.size() ? 0 : 1;
}

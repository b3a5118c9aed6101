// Writes the sweep benchmark's candidates as candidate files into a directory, for timing
// the whole command on them: worst.txt, late-fail.txt, early-fail.txt, big-pass.txt,
// tiny.txt and the adversarial families (adv-*.txt).
#include <cctype>
#include <cstdio>
#include <exception>
#include <fstream>
#include <string>
#include <vector>

#include "candidates.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: write_candidates DIRECTORY\n");
    return 2;
  }
  using namespace amberlode::bench;
  try {
    std::vector<Candidate> all = {worst(), late_fail(), early_fail(), big_pass(), tiny()};
    for (Candidate& c : adversarial()) all.push_back(std::move(c));
    for (const Candidate& c : all) {
      std::string file;
      for (const char ch : c.name)
        file += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      const std::string path = std::string(argv[1]) + "/" + file + ".txt";
      std::ofstream out(path);
      out << candidate_text(c);
      out.close();
      if (!out) {
        std::fprintf(stderr, "write_candidates: cannot write %s\n", path.c_str());
        return 1;
      }
      std::printf("%s: %zu classes, period %u\n", path.c_str(), c.classes.size(), c.period);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "write_candidates: %s\n", e.what());
    return 1;
  }
  return 0;
}

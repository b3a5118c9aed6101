// The amberlode-search command: given moduli, residues whose classes cover the integers
// (status 0, the candidate file on standard output, checked by the checker first), the
// proof that none do (status 1), or the best family when stopped (status 4); 2 for a wrong
// command line, 101 when the run itself fails.
#include <amberlode/certificate.h>
#include <amberlode/check.h>

#include <algorithm>
#include <new>
#include <string>
#include <vector>

#include "find/options.h"
#include "process/interrupt.h"
#include "process/output.h"
#include "process/save.h"
#include "process/startup.h"
#include "search/exact/exact_search.h"
#include "search/exact/proof_writer.h"

namespace {

using namespace amberlode;

constexpr std::string_view COMMAND = "amberlode-search";
constexpr int STATUS_FOUND = 0;
constexpr int STATUS_NONE = 1;
constexpr int STATUS_USAGE = 2;
constexpr int STATUS_STOPPED = 4;

[[noreturn]] void usage_error(const std::string& reason) {
  finish_with(COMMAND, 2,
              std::string(COMMAND) + ": " + reason + "\nTry 'amberlode-search --help'.\n",
              STATUS_USAGE);
}

void save_or_fail(const std::string& path, std::string_view content) {
  std::string err;
  if (!save_file(path, content, &err)) internal_failure(COMMAND, err);
}

// The candidate file of classes: the largest modulus as the cutoff, the count, one
// "n a" pair a line with the moduli increasing.
std::string candidate_text(std::vector<ResidueClass> classes) {
  std::sort(classes.begin(), classes.end(),
            [](const ResidueClass& p, const ResidueClass& q) { return p.modulus < q.modulus; });
  std::string text = to_decimal(classes.empty() ? 0 : classes.back().modulus) + "\n" +
                     std::to_string(classes.size()) + "\n";
  for (const ResidueClass& c : classes) {
    text += to_decimal(c.modulus) + " " + to_decimal(c.residue) + "\n";
  }
  return text;
}

std::vector<ResidueClass> chosen(const exact::ExactProblem& problem,
                                 const std::vector<uint32_t>& residues,
                                 const std::vector<bool>& in) {
  std::vector<ResidueClass> classes;
  for (size_t j = 0; j < problem.moduli.size(); ++j) {
    if (in.size() == problem.moduli.size() && in[j]) {
      classes.push_back({problem.moduli[j], residues[j]});
    }
  }
  return classes;
}

int run(const std::vector<std::string>& args) {
  find::SearchCommand command = find::read_search_command(args);
  switch (command.kind) {
    case find::SearchCommand::Kind::usage:
      usage_error(command.reason);
    case find::SearchCommand::Kind::help:
      finish_with(COMMAND, 1, find::search_help(), 0);
    case find::SearchCommand::Kind::version:
      finish_with(COMMAND, 1, std::string(COMMAND) + " " + AMBERLODE_VERSION_STRING + "\n", 0);
    case find::SearchCommand::Kind::run:
      break;
  }
  exact::ExactProblem problem;
  if (exact::make_problem(command.moduli, problem) != exact::ProblemError::none) {
    usage_error("the period of the moduli is above what the exact search holds (2^26)");
  }
  exact::ExactOptions options;
  options.seed = command.seed;
  options.part = command.part;
  options.parts = command.parts;
  options.stop = &stop_on_interrupt();
  if (command.time_limit > 0) stop_after(command.time_limit);

  exact::Tracer silent;
  exact::ProofWriter writer(problem.moduli);
  exact::Tracer& tracer = command.proof_path.empty() ? silent : writer;
  exact::ExactResult result = exact::exact_search(problem, options, tracer);

  switch (result.status) {
    case exact::ExactResult::Status::found: {
      std::vector<ResidueClass> classes = chosen(problem, result.residues, result.in_cover);
      std::string text = candidate_text(classes);
      // The answer is printed only once the checker has passed it.
      Verdict verdict = check_text(text);
      if (verdict.kind != Verdict::Kind::pass) {
        internal_failure(COMMAND, "the cover found does not pass the check: " + verdict.reason);
      }
      if (!command.certificate_path.empty()) {
        Certificate certificate = certificate_text(text);
        if (certificate.status != Certificate::Status::produced)
          internal_failure(COMMAND, certificate.reason);
        save_or_fail(command.certificate_path, certificate.text);
      }
      finish_with(COMMAND, 1, text, STATUS_FOUND);
    }
    case exact::ExactResult::Status::none:
      if (!command.proof_path.empty()) save_or_fail(command.proof_path, writer.text());
      finish_with(COMMAND, 1,
                  command.parts > 1 ? "no residues in this part of the search cover the integers\n"
                                    : "no residues for these moduli cover the integers\n",
                  STATUS_NONE);
    case exact::ExactResult::Status::stopped:
      break;
  }
  std::vector<ResidueClass> best = chosen(problem, result.best_residues, result.best_used);
  if (!command.best_path.empty()) save_or_fail(command.best_path, candidate_text(best));
  finish_with(COMMAND, 2,
              "stopped: the best family found leaves " + std::to_string(result.best_uncovered) +
                  " of " + std::to_string(problem.period) + " residues uncovered\n",
              STATUS_STOPPED);
}

}  // namespace

int main(int argc, char** argv) {
  prepare_process();
  try {
    return run(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const std::bad_alloc&) {
  }
  internal_failure(COMMAND, "out of memory");
}

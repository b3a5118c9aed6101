// The amberlode-search command: given moduli, residues whose classes cover the integers
// (status 0, the candidate file on standard output, checked by the checker first), the
// proof that none do (status 1), or the best family when stopped (status 4); 2 for a wrong
// command line, 101 when the run itself fails.
#include <amberlode/certificate.h>
#include <amberlode/check.h>
#include <unistd.h>

#include <algorithm>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "base/arith.h"
#include "find/options.h"
#include "find/progress.h"
#include "process/cpus.h"
#include "process/interrupt.h"
#include "process/output.h"
#include "process/save.h"
#include "process/startup.h"
#include "search/exact/exact_search.h"
#include "search/exact/proof_writer.h"
#include "search/local/portfolio.h"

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

// The answer found: printed only once the checker has passed it, with its certificate
// when asked for.
[[noreturn]] void finish_found(const find::SearchCommand& command,
                               const std::vector<ResidueClass>& classes) {
  std::string text = candidate_text(classes);
  CheckOptions check;
  check.period_limit = command.period_limit;
  const Verdict verdict = check_text(text, check);
  if (verdict.kind != Verdict::Kind::pass) {
    internal_failure(COMMAND, "the cover found does not pass the check: " + verdict.reason);
  }
  if (!command.certificate_path.empty()) {
    CertificateOptions options;
    options.period_limit = command.period_limit;
    Certificate certificate = certificate_text(text, options);
    if (certificate.status != Certificate::Status::produced)
      internal_failure(COMMAND, certificate.reason);
    save_or_fail(command.certificate_path, certificate.text);
  }
  finish_with(COMMAND, 1, text, STATUS_FOUND);
}

[[noreturn]] void finish_stopped(const find::SearchCommand& command,
                                 const std::vector<ResidueClass>& best, u128 uncovered,
                                 u128 period) {
  if (!command.best_path.empty()) save_or_fail(command.best_path, candidate_text(best));
  finish_with(COMMAND, 2,
              "stopped: the best family found leaves " + to_decimal(uncovered) + " of " +
                  to_decimal(period) + " residues uncovered\n",
              STATUS_STOPPED);
}

u128 period_of(const std::vector<u128>& moduli) {
  u128 period = 1;
  // Exact: the options admitted the moduli only with their period within the limit.
  for (const u128 n : moduli) period = *lcm_u128(period, n);
  return period;
}

[[noreturn]] void run_exact(const find::SearchCommand& command) {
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
    case exact::ExactResult::Status::found:
      finish_found(command, chosen(problem, result.residues, result.in_cover));
    case exact::ExactResult::Status::none:
      if (!command.proof_path.empty()) save_or_fail(command.proof_path, writer.text());
      finish_with(COMMAND, 1,
                  command.parts > 1 ? "no residues in this part of the search cover the integers\n"
                                    : "no residues for these moduli cover the integers\n",
                  STATUS_NONE);
    case exact::ExactResult::Status::stopped:
      break;
  }
  finish_stopped(command, chosen(problem, result.best_residues, result.best_used),
                 result.best_uncovered, problem.period);
}

local::Method method_of(const std::string& name) {
  if (name == "greedy") return local::Method::greedy;
  if (name == "local") return local::Method::local;
  if (name == "exact") return local::Method::exact;
  return local::Method::automatic;
}

[[noreturn]] void run_portfolio(const find::SearchCommand& command) {
  local::PortfolioOptions options;
  options.method = method_of(command.method);
  options.jobs = command.jobs != 0 ? command.jobs : usable_cpus();
  options.seed = command.seed;
  options.limits.period_limit = command.period_limit;
  options.stop = &stop_on_interrupt();
  std::optional<exact::ProofWriter> writer;
  if (!command.proof_path.empty() && local::exact_applies(command.moduli)) {
    exact::ExactProblem problem;
    exact::make_problem(command.moduli, problem);
    writer.emplace(problem.moduli);
    options.tracer = &*writer;
  }
  const bool show = command.progress || (!command.quiet && isatty(2) == 1);
  find::ProgressLines lines(show);
  options.observer = &lines;
  if (command.time_limit > 0) stop_after(command.time_limit);
  local::PortfolioResult result;
  try {
    result = local::run_portfolio(command.moduli, options);
  } catch (const local::BoardError& e) {
    usage_error(e.what());
  }
  lines.finish(result);
  switch (result.status) {
    case local::PortfolioResult::Status::found:
      finish_found(command, result.classes);
    case local::PortfolioResult::Status::none:
      if (writer) save_or_fail(command.proof_path, writer->text());
      finish_with(COMMAND, 1, "no residues for these moduli cover the integers\n", STATUS_NONE);
    case local::PortfolioResult::Status::stopped:
      break;
  }
  finish_stopped(command, result.classes, result.uncovered, period_of(command.moduli));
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
  // A split of the tree and the exact method are the exact search's alone.
  if (command.method == "exact" || command.parts > 1) run_exact(command);
  run_portfolio(command);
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

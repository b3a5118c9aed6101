// The amberlode-search command: given moduli, residues whose classes cover the integers
// (status 0, the candidate file on standard output, checked by the checker first), the
// proof that none do (status 1), or the best family when stopped (status 4); 2 for a wrong
// command line, 101 when the run itself fails (process/status.h).
#include <amberlode/certificate.h>
#include <amberlode/check.h>
#include <amberlode/report.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "base/arith.h"
#include "candidate/reader.h"
#include "find/answer.h"
#include "find/options.h"
#include "find/progress.h"
#include "process/cpus.h"
#include "process/interrupt.h"
#include "process/load.h"
#include "process/output.h"
#include "process/save.h"
#include "process/startup.h"
#include "search/exact/exact_search.h"
#include "search/exact/proof_writer.h"
#include "search/local/portfolio.h"
#include "search/minimize/least_subfamily.h"

namespace {

using namespace amberlode;
using find::SEARCH_COMMAND;
using find::SearchAnswer;
using find::SearchCommand;

const auto START = std::chrono::steady_clock::now();

double seconds_since_start() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - START).count();
}

[[noreturn]] void usage_error(std::string_view reason) {
  finish_with(SEARCH_COMMAND, STDERR_FILENO, find::search_usage_text(reason), USAGE_STATUS);
}

void save_or_fail(const std::string& path, std::string_view content) {
  std::string err;
  if (!save_file(path, content, &err)) internal_failure(SEARCH_COMMAND, err);
}

u128 period_of(std::span<const u128> moduli) {
  u128 period = 1;
  // Exact: the moduli were admitted only with their period within the limit.
  for (const u128 n : moduli) period = *lcm_u128(period, n);
  return period;
}

// The irredundant subfamily of a cover, by the library's one pass, where the report can
// take the family; the classes as they are elsewhere (the searches' covers are minimal
// already, and the check below refuses any that is not).
std::vector<ResidueClass> irredundant(const std::vector<ResidueClass>& classes, u128 limit) {
  ReportOptions options;
  options.figures = Figures::subfamily;
  options.period_limit = limit;
  u128 cutoff = 0;
  for (const ResidueClass& c : classes) cutoff = std::max(cutoff, c.modulus);
  const Report report = report_classes(cutoff, classes, options);
  if (report.analysis != Analysis::analysed || !report.covers || report.irredundant.empty()) {
    return classes;
  }
  std::vector<ResidueClass> kept;
  for (const uint64_t number : report.irredundant) kept.push_back(classes[number - 1]);
  return kept;
}

// Prints the answer: the candidate file (or the JSON with --json) on standard output for
// a cover, the line of the outcome on standard error otherwise.
[[noreturn]] void finish(const SearchCommand& command, const SearchAnswer& answer,
                         std::string_view line, int status) {
  if (command.json) finish_with(SEARCH_COMMAND, STDOUT_FILENO, find::answer_json(answer), status);
  if (answer.status == SearchAnswer::Status::found) {
    finish_with(SEARCH_COMMAND, STDOUT_FILENO, find::candidate_text(answer.classes), status);
  }
  finish_with(SEARCH_COMMAND, answer.status == SearchAnswer::Status::none ? 1 : 2, line, status);
}

// A cover: made irredundant, printed only once the checker has passed it, with its
// certificate when asked for.
[[noreturn]] void finish_found(const SearchCommand& command, SearchAnswer answer) {
  answer.status = SearchAnswer::Status::found;
  answer.classes = irredundant(answer.classes, command.period_limit);
  answer.uncovered = 0;
  answer.seconds = seconds_since_start();
  const std::string text = find::candidate_text(answer.classes);
  CheckOptions check;
  check.period_limit = command.period_limit;
  const Verdict verdict = check_text(text, check);
  if (verdict.kind != Verdict::Kind::pass) {
    internal_failure(SEARCH_COMMAND, "the cover found does not pass the check: " + verdict.reason);
  }
  if (!command.certificate_path.empty()) {
    CertificateOptions options;
    options.period_limit = command.period_limit;
    const Certificate certificate = certificate_text(text, options);
    if (certificate.status != Certificate::Status::produced) {
      internal_failure(SEARCH_COMMAND, certificate.reason);
    }
    save_or_fail(command.certificate_path, certificate.text);
  }
  finish(command, answer, "", PASS_STATUS);
}

[[noreturn]] void finish_none(const SearchCommand& command, SearchAnswer answer,
                              std::string_view line) {
  answer.status = SearchAnswer::Status::none;
  answer.classes.clear();
  answer.seconds = seconds_since_start();
  finish(command, answer, line, FAIL_STATUS);
}

[[noreturn]] void finish_stopped(const SearchCommand& command, SearchAnswer answer) {
  answer.status = SearchAnswer::Status::stopped;
  answer.seconds = seconds_since_start();
  if (!command.best_path.empty())
    save_or_fail(command.best_path, find::candidate_text(answer.classes));
  finish(command, answer,
         "stopped: the best family found leaves " + to_decimal(answer.uncovered) + " of " +
             to_decimal(answer.period) + " residues uncovered\n",
         STOPPED_STATUS);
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

[[noreturn]] void run_exact(const SearchCommand& command) {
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
  const exact::ExactResult result = exact::exact_search(problem, options, tracer);

  SearchAnswer answer;
  answer.period = problem.period;
  answer.nodes = result.nodes;
  answer.seed = command.seed;
  switch (result.status) {
    case exact::ExactResult::Status::found:
      answer.classes = chosen(problem, result.residues, result.in_cover);
      finish_found(command, answer);
    case exact::ExactResult::Status::none:
      if (!command.proof_path.empty()) save_or_fail(command.proof_path, writer.text());
      finish_none(command, answer,
                  command.parts > 1 ? "no residues in this part of the search cover the integers\n"
                                    : "no residues for these moduli cover the integers\n");
    case exact::ExactResult::Status::stopped:
      break;
  }
  answer.classes = chosen(problem, result.best_residues, result.best_used);
  answer.uncovered = result.best_uncovered;
  finish_stopped(command, answer);
}

local::Method method_of(const std::string& name) {
  if (name == "greedy") return local::Method::greedy;
  if (name == "local") return local::Method::local;
  if (name == "exact") return local::Method::exact;
  return local::Method::automatic;
}

[[noreturn]] void run_portfolio(const SearchCommand& command) {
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
  const bool show = command.progress || (!command.quiet && isatty(STDERR_FILENO) == 1);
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
  SearchAnswer answer;
  answer.classes = result.classes;
  answer.period = period_of(command.moduli);
  answer.nodes = result.nodes;
  answer.seed = result.seed;
  switch (result.status) {
    case local::PortfolioResult::Status::found:
      finish_found(command, answer);
    case local::PortfolioResult::Status::none:
      if (writer) save_or_fail(command.proof_path, writer->text());
      finish_none(command, answer, "no residues for these moduli cover the integers\n");
    case local::PortfolioResult::Status::stopped:
      break;
  }
  answer.uncovered = result.uncovered;
  finish_stopped(command, answer);
}

// The classes of the candidate file at `path`, read by the one reader of the grammar;
// ends the run with status 2 when the file cannot be read or is no list of classes.
std::vector<ResidueClass> classes_of(const std::string& path) {
  CandidateText text;
  std::string err;
  if (!load_candidate(path, &text, &err)) usage_error(err);
  CandidateReader reader(text.view());
  u128 cutoff = 0;
  u128 count = 0;
  if (!reader.read_cutoff(&cutoff) || !reader.read_count(&count)) {
    usage_error(path + ": " + reader.reason());
  }
  std::vector<ResidueClass> classes;
  // The count is bounded by the tokens the text holds: reading stops at the first missing.
  for (u128 i = 0; i < count; ++i) {
    ResidueClass c;
    if (!reader.read_class(static_cast<uint64_t>(i + 1), &c)) {
      usage_error(path + ": " + reader.reason());
    }
    classes.push_back(c);
  }
  if (!reader.read_end()) usage_error(path + ": " + reader.reason());
  return classes;
}

// --from: the moduli of the file. A family that covers as given is the answer at once;
// otherwise its moduli are searched afresh.
[[noreturn]] void run_from(SearchCommand command) {
  const std::vector<ResidueClass> start = classes_of(command.from_path);
  std::vector<u128> moduli;
  moduli.reserve(start.size());
  for (const ResidueClass& c : start) moduli.push_back(c.modulus);
  if (std::optional<std::string> why = find::check_moduli(moduli, command.period_limit)) {
    usage_error(command.from_path + ": " + *why);
  }
  std::sort(moduli.begin(), moduli.end());
  command.moduli = moduli;
  std::vector<ResidueClass> reduced;
  reduced.reserve(start.size());
  for (const ResidueClass& c : start) reduced.push_back({c.modulus, c.residue % c.modulus});
  ReportOptions options;
  options.figures = Figures::coverage;
  options.period_limit = command.period_limit;
  const Report report = report_classes(moduli.back(), reduced, options);
  if (report.analysis == Analysis::analysed && report.covers) {
    SearchAnswer answer;
    answer.classes = reduced;
    answer.period = period_of(moduli);
    answer.seed = command.seed;
    finish_found(command, answer);
  }
  if (command.method == "exact" || command.parts > 1) run_exact(command);
  run_portfolio(command);
}

[[noreturn]] void run_minimize(const SearchCommand& command);

[[noreturn]] void run(int argc, char** argv) {
  const SearchCommand command = find::read_search_command(argc, argv);
  switch (command.kind) {
    case SearchCommand::Kind::invalid_utf8:
      internal_failure(SEARCH_COMMAND, command.reason);
    case SearchCommand::Kind::usage:
      usage_error(command.reason);
    case SearchCommand::Kind::help:
      finish_with(SEARCH_COMMAND, STDOUT_FILENO, find::search_help_text(), PASS_STATUS);
    case SearchCommand::Kind::version:
      finish_with(SEARCH_COMMAND, STDOUT_FILENO, find::search_version_text(), PASS_STATUS);
    case SearchCommand::Kind::run:
      break;
  }
  if (!command.minimize_path.empty()) run_minimize(command);
  if (!command.from_path.empty()) run_from(command);
  // A split of the tree and the exact method are the exact search's alone.
  if (command.method == "exact" || command.parts > 1) run_exact(command);
  run_portfolio(command);
}

// --minimize: the least subfamily of the file's classes that covers, residues kept.
void run_minimize(const SearchCommand& command) {
  const std::string& path = command.minimize_path;
  std::vector<ResidueClass> classes = classes_of(path);
  std::vector<u128> moduli;
  for (ResidueClass& c : classes) {
    moduli.push_back(c.modulus);
    if (c.modulus != 0) c.residue %= c.modulus;
  }
  const u128 limit = std::min<u128>(command.period_limit, minimize::MINIMIZE_PERIOD_LIMIT);
  if (std::optional<std::string> why = find::check_moduli(moduli, limit)) {
    usage_error(path + ": " + *why);
  }
  // Distinct moduli dividing a period of at most 2^24: no more than a few thousand
  // classes, well within MINIMIZE_CLASS_LIMIT.
  const u128 period = period_of(moduli);
  minimize::LeastOptions options;
  options.stop = &stop_on_interrupt();
  if (command.time_limit > 0) stop_after(command.time_limit);
  // Exact: the period is at most MINIMIZE_PERIOD_LIMIT.
  const minimize::LeastSubfamily least =
      minimize::least_subfamily(classes, static_cast<uint32_t>(period), options);
  SearchAnswer answer;
  answer.period = period;
  answer.nodes = least.nodes;
  answer.seed = command.seed;
  for (const size_t j : least.keep) answer.classes.push_back(classes[j]);
  switch (least.status) {
    case minimize::LeastSubfamily::Status::least:
      finish_found(command, answer);
    case minimize::LeastSubfamily::Status::none:
      answer.uncovered = least.uncovered;
      finish_none(command, answer, "the classes of the candidate do not cover the integers\n");
    case minimize::LeastSubfamily::Status::stopped:
      break;
  }
  finish_stopped(command, answer);
}

}  // namespace

int main(int argc, char** argv) {
  prepare_process();
  try {
    run(argc, argv);
  } catch (const std::bad_alloc&) {
  }
  internal_failure(SEARCH_COMMAND, "out of memory");
}

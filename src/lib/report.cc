// The report of a family: for now the verdict alone; the analysis follows.
#include <amberlode/amberlode.h>

namespace amberlode {

namespace {

Report verdict_only(Verdict verdict) {
  Report r;
  r.line = verdict_line(verdict);
  r.status = verdict.kind == Verdict::Kind::pass   ? 0
             : verdict.kind == Verdict::Kind::fail ? 1
                                                   : 101;
  r.verdict = std::move(verdict);
  return r;
}

}  // namespace

Report report_text(std::string_view bytes, const ReportOptions& /*options*/) {
  return verdict_only(check_text(bytes));
}

Report report_classes(u128 cutoff, std::span<const ResidueClass> classes,
                      const ReportOptions& /*options*/) {
  return verdict_only(check_classes(cutoff, classes));
}

std::string report_json(const Report& /*report*/) { return "{}\n"; }
std::string report_summary(const Report& report) { return report.line; }
std::string report_svg(const Report& /*report*/) { return std::string(); }

}  // namespace amberlode

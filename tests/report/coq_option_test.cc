// End to end: amberlode-report --coq through the built binary. The report is printed as
// without the option and the file holds the library's bytes; a verdict without a proof,
// or a file that cannot be written, is one line on standard error with its own status.
#include <amberlode/amberlode.h>
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "support/launcher.h"

namespace amberlode::testing {
namespace {

// Runs the built command on small families with --coq and compares its output, error text, status
// and proof file with what each row expects. The expected report and proof are made in process by
// the library, under options rebuilt from the row's arguments, so a row spells out only the error
// lines and the status. One row shows that a certificate that cannot be written does not stop the
// proof.
TEST(CoqOption, WritesTheProofOrSaysWhyNot) {
  const std::string NO_PROOF =
      "amberlode-report: no proof: a proof states a pass, a hole or an inessential class, not "
      "this verdict\n";
  struct Case {
    std::string text;
    std::vector<std::string> args;
    bool written;  // the file holds coq_text's bytes under the same options
    std::string err;
    int status;
  };
  // Without 7 (mod 12) the number 7 is left over: it is 1 mod 2, 1 mod 3, 3 mod 4 and 1 mod 6, so
  // that row expects a proof and status 1. In the row after it, 1 (mod 8) lies inside 1 (mod 4)
  // and adds nothing, which also ends with 1.
  const Case cases[] = {
      {"12 5 2 0 3 0 4 1 6 5 12 7", {"--coq", "p.v", "f.txt"}, true, "", 0},
      {"12 5 2 0 3 0 4 1 6 5 12 7", {"--json", "f.txt", "--coq=p.v"}, true, "", 0},
      {"12 4 2 0 3 0 4 1 6 5", {"--coq", "p.v", "f.txt"}, true, "", 1},
      {"12 6 2 0 3 0 4 1 6 5 8 1 12 7", {"--coq", "p.v", "f.txt"}, true, "", 1},
      {"100000007 6 2 0 3 0 4 1 6 5 12 7 100000007 0",
       {"--period-limit", "2000000000", "--coq", "p.v", "f.txt"},
       true,
       "",
       1},
      {"12 2 2 0 2 1", {"--coq", "p.v", "f.txt"}, false, NO_PROOF, 5},
      {"100000007 6 2 0 3 0 4 1 6 5 12 7 100000007 0",
       {"--coq", "p.v", "f.txt"},
       false,
       NO_PROOF,
       5},
      {"12 5 2 0 3 0 4 1 6 5 12 7",
       {"--work-budget=0", "--coq", "p.v", "f.txt"},
       false,
       "amberlode-report: no proof: finding the witnesses would cost more than the work "
       "budget\n",
       5},
      {"12 5 2 0 3 0 4 1 6 5 12 7",
       {"--coq", "no/such/dir/p.v", "f.txt"},
       false,
       "amberlode-report: cannot write no/such/dir/p.v: No such file or directory (os error "
       "2)\n",
       3},
      {"12 5 2 0 3 0 4 1 6 5 12 7",
       {"--coq", "p.v", "--certificate", "no/such/c", "f.txt"},
       true,
       "amberlode-report: cannot write no/such/c: No such file or directory (os error 2)\n",
       3},
      {"12 2 2 0 2 1",
       {"--certificate", "c", "--coq", "p.v", "f.txt"},
       false,
       "amberlode-report: no certificate: a certificate states a pass, a hole or an inessential "
       "class, not this verdict\n" +
           NO_PROOF,
       5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text + " with " + c.args.front());
    // A fresh directory for each row, so a p.v found afterwards was written by this run.
    ScratchDir dir;
    dir.write("f.txt", c.text);
    ReportOptions options;
    CertificateOptions proof_options;
    bool json = false;
    for (size_t i = 0; i < c.args.size(); ++i) {
      // Only the form with a separate value is matched, and the value is not read: it is
      // 2000000000 in each row that has the option. A row with another value needs a change here
      // too.
      if (c.args[i] == "--period-limit")
        options.period_limit = proof_options.period_limit = 2000000000;
      if (c.args[i] == "--work-budget=0") options.work_budget = proof_options.work_budget = 0;
      json = json || c.args[i] == "--json";
    }
    const Report report = report_text(c.text, options);
    const Outcome got = run_report(dir, c.args);
    // The JSON document is given the verdict's own status, not the row's, which is 3 or 5 when an
    // output falls short.
    const int verdict_status = report.verdict.kind == Verdict::Kind::pass ? 0 : 1;
    EXPECT_EQ(got.out, json ? report_json(report, verdict_status) : report_summary(report));
    EXPECT_EQ(got.err, c.err);
    EXPECT_EQ(got.status, c.status);
    const std::optional<std::string> file = dir.read("p.v");
    if (c.written) {
      EXPECT_EQ(file, coq_text(c.text, proof_options).text);
    } else {
      EXPECT_EQ(file, std::nullopt);
    }
  }
}

}  // namespace
}  // namespace amberlode::testing

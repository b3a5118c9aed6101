// The public Coq export: the .v text of each verdict that has one, in full for Erdős's
// covering, the statement of a hole and of an inessential class, and the statuses where
// there is none.
#include <amberlode/amberlode.h>
#include <gtest/gtest.h>

#include <string>

namespace amberlode {
namespace {

const std::string ERDOS = "12 5\n2 0\n3 0\n4 1\n6 5\n12 7\n";

const std::string ERDOS_PROOF =
    "(* The verdict of amberlode on a family of residue classes, as a theorem for Coq's\n"
    "   kernel: coqc -Q DIR Amberlode FILE.v, where DIR holds the compiled library. *)\n"
    "From Coq Require Import ZArith List.\n"
    "From Amberlode Require Import Statement Check.\n"
    "Import ListNotations.\n"
    "Open Scope Z_scope.\n"
    "\n"
    "Definition family : list (Z * Z) := [\n"
    "  (2, 0);\n"
    "  (3, 0);\n"
    "  (4, 1);\n"
    "  (6, 5);\n"
    "  (12, 7)].\n"
    "\n"
    "Definition witnesses : list Z := [2; 3; 1; 11; 7].\n"
    "\n"
    "Definition proof : list node := [\n"
    "  leaf [(1, 0)];\n"
    "  split [(3, 0); (3, 1); (3, 2)] 3 [(1, [0]); (1, [1]); (1, [2])];\n"
    "  split [(2, 0); (3, 1); (3, 2); (6, 3)] 2 [(1, [0]); (2, [1; 3; 2])];\n"
    "  split [(2, 0); (3, 0); (4, 1); (6, 5); (12, 7)] 2 [(1, [0]); (3, [2; 1; 3; 4])]].\n"
    "\n"
    "Theorem verdict : pass 12 100000000 12 family.\n"
    "Proof.\n"
    "  apply (check_pass_sound 12 100000000 12 family witnesses proof).\n"
    "  vm_cast_no_check (@eq_refl bool true).\n"
    "Qed.\n";

// The last lines of the text, from the theorem on.
std::string theorem(const std::string& text) { return text.substr(text.find("Theorem")); }

TEST(CoqExport, ErdosCoveringInFull) {
  const Certificate c = coq_text(ERDOS);
  ASSERT_EQ(c.status, Certificate::Status::produced) << c.reason;
  EXPECT_EQ(c.status, Certificate::Status::produced);
  EXPECT_EQ(c.text, ERDOS_PROOF);
  EXPECT_EQ(c.nodes, 4u);
  EXPECT_EQ(c.node_classes, 13u);
  // The same from the classes, and the verdict is the check's.
  const ResidueClass classes[] = {{2, 0}, {3, 0}, {4, 1}, {6, 5}, {12, 7}};
  const Certificate d = coq_classes(12, classes);
  EXPECT_EQ(d.text, ERDOS_PROOF);
  EXPECT_EQ(d.verdict.kind, Verdict::Kind::pass);
}

// The statement follows the verdict and the options: the cutoff as a number (no plus sign
// or leading zeros), the period limit, the period, the hole or the class.
TEST(CoqExport, StatesEachVerdict) {
  struct Case {
    std::string text;
    u128 period_limit;
    std::string theorem;
  };
  const Case cases[] = {
      {"+012 4 2 0 3 0 4 1 6 5", DEFAULT_PERIOD_LIMIT,
       "Theorem verdict : hole 12 100000000 12 family 7.\nProof.\n"
       "  apply (check_hole_sound 12 100000000 12 family 7).\n"},
      {"12 6 2 0 3 0 4 1 6 5 8 1 12 7", DEFAULT_PERIOD_LIMIT,
       "Theorem verdict : inessential 12 100000000 24 family 5%nat.\nProof.\n"
       "  apply (check_inessential_sound 12 100000000 24 family 5%nat witnesses proof).\n"},
      {ERDOS, 12,
       "Theorem verdict : pass 12 12 12 family.\nProof.\n"
       "  apply (check_pass_sound 12 12 12 family witnesses proof).\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    CertificateOptions options;
    options.period_limit = c.period_limit;
    const Certificate got = coq_text(c.text, options);
    ASSERT_EQ(got.status, Certificate::Status::produced) << got.reason;
    EXPECT_EQ(theorem(got.text), c.theorem + "  vm_cast_no_check (@eq_refl bool true).\nQed.\n");
  }
  // A hole needs no witnesses and no proof nodes.
  const Certificate hole = coq_text(cases[0].text);
  EXPECT_EQ(hole.text.find("Definition witnesses"), std::string::npos);
  EXPECT_EQ(hole.nodes, 0u);
  // Without class 5 the family still covers: the witnesses are those of classes 1 to 4,
  // and the root of the proof leaves class 5 out.
  const Certificate inessential = coq_text(cases[1].text);
  EXPECT_NE(inessential.text.find("Definition witnesses : list Z := [2; 3; 13; 11].\n"),
            std::string::npos)
      << inessential.text;
  EXPECT_NE(inessential.text.find("  split [(2, 0); (3, 0); (4, 1); (6, 5); (12, 7)] 2"),
            std::string::npos)
      << inessential.text;
}

TEST(CoqExport, NoProofWhereTheVerdictHasNone) {
  struct Case {
    std::string text;
    uint64_t work_budget;
    Certificate::Status status;
    std::string reason;
  };
  const std::string NOT_THIS =
      "a proof states a pass, a hole or an inessential class, not this verdict";
  const Case cases[] = {
      {"12 2 2 0 2 1", DEFAULT_WORK_BUDGET, Certificate::Status::no_certificate, NOT_THIS},
      {"12 0", DEFAULT_WORK_BUDGET, Certificate::Status::no_certificate, NOT_THIS},
      {"12 1 2", DEFAULT_WORK_BUDGET, Certificate::Status::no_certificate, NOT_THIS},
      {"200000000 1 100000001 0", DEFAULT_WORK_BUDGET, Certificate::Status::no_certificate,
       NOT_THIS},
      {ERDOS, 0, Certificate::Status::too_costly,
       "finding the witnesses would cost more than the work budget"},
      {ERDOS, 30, Certificate::Status::too_costly,
       "the coverage proof would cost more than the work budget"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text + " budget " + std::to_string(c.work_budget));
    CertificateOptions options;
    options.work_budget = c.work_budget;
    const Certificate got = coq_text(c.text, options);
    EXPECT_NE(got.status, Certificate::Status::produced);
    EXPECT_EQ(got.status, c.status);
    EXPECT_EQ(got.reason, c.reason);
    EXPECT_EQ(got.text, "");
    EXPECT_EQ(got.verdict.reason, check_text(c.text, {}).reason) << "the check's own verdict";
  }
}

}  // namespace
}  // namespace amberlode

// End to end: candidate files through the built binary, comparing standard output,
// standard error and the exit status exactly.
#include <amberlode/amberlode.h>
#include <gtest/gtest.h>

#include <string>

#include "support/launcher.h"

namespace amberlode::testing {
namespace {

struct Case {
  const char* name;
  std::string content;
  std::string out;
  std::string err;
  int status;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

Case pass(const char* name, std::string content, std::string line) {
  return {name, std::move(content), std::move(line) + "\n", "", 0};
}
Case fails(const char* name, std::string content, std::string reason) {
  return {name, std::move(content), "", "FAIL: " + std::move(reason) + "\n", 1};
}

const std::string ERDOS = "2 0 3 0 4 1 6 5 12 7";
const std::string ERDOS_PASS =
    "PASS: 5 canonical classes have distinct moduli <= 12, cover all residues modulo 12, and "
    "every class is essential";
const std::string MAX = "340282366920938463463374607431768211455";

class Verdicts : public ::testing::TestWithParam<Case> {};

TEST_P(Verdicts, ExactStreamsAndStatus) {
  const Case& c = GetParam();
  const Outcome got = run_candidate(c.content);
  EXPECT_EQ(got.out, c.out);
  EXPECT_EQ(got.err, c.err);
  EXPECT_EQ(got.status, c.status);
  EXPECT_EQ(got.signal, 0);

  // The library gives the same verdict in-process; only the command knows the path
  // that it prefixes to a read failure.
  const Verdict lib = check_text(c.content);
  std::string line = verdict_line(lib);
  if (lib.kind == Verdict::Kind::fail && lib.reason == "stream did not contain valid UTF-8") {
    line = "FAIL: cannot read cand.txt: " + lib.reason + "\n";
  }
  EXPECT_EQ(line, c.status == 0 ? c.out : c.err);
}

// The candidate layout, the number syntax and the order in which fields are read.
INSTANTIATE_TEST_SUITE_P(
    Fields, Verdicts,
    ::testing::Values(
        pass("Erdos", "12 5 " + ERDOS, ERDOS_PASS),
        pass("PlusAndLeadingZerosPrintByValue", "+012 05 " + ERDOS, ERDOS_PASS),
        pass("CutoffInFull128BitWidth", "18446744073709551616 5 " + ERDOS,
             "PASS: 5 canonical classes have distinct moduli <= 18446744073709551616, cover "
             "all residues modulo 12, and every class is essential"),
        pass("CutoffIsMax", MAX + " 5 " + ERDOS,
             "PASS: 5 canonical classes have distinct moduli <= " + MAX +
                 ", cover all residues modulo 12, and every class is essential"),
        pass("FortyLeadingZeros", std::string(40, '0') + "12 5 " + ERDOS, ERDOS_PASS),
        pass("UnicodeWhiteSpaceAndCrLf",
             "\t12\r\n5\f2\xC2\xA0"
             "0\xE3\x80\x80"
             "3 0\v4 1  6 5\xE2\x80\xA8"
             "12 7\n",
             ERDOS_PASS),
        fails("Empty", "", "missing cutoff x"),
        fails("WhiteSpaceOnly", " \n\t\xE3\x80\x80", "missing cutoff x"),
        fails("OnlyCutoff", "4", "missing number k of classes"),
        fails("MalformedCutoff", "x1", "cutoff x is not a nonnegative integer"),
        fails("ByteOrderMarkJoinsFirstToken",
              "\xEF\xBB\xBF"
              "12 5 " +
                  ERDOS,
              "cutoff x is not a nonnegative integer"),
        fails("ZeroWidthSpaceJoinsDigits",
              "1\xE2\x80\x8B"
              "2 5 " +
                  ERDOS,
              "cutoff x is not a nonnegative integer"),
        // The ASCII white space is TAB to CR and the space: the bytes just outside belong
        // to the token.
        fails("BackspaceJoinsDigits", "12 5 " + ERDOS.substr(0, 16) + "12\x08" + "7",
              "modulus n_5 is not a nonnegative integer"),
        fails("ShiftOutJoinsDigits", "12 5 " + ERDOS.substr(0, 16) + "12\x0E" + "7",
              "modulus n_5 is not a nonnegative integer"),
        fails("UnitSeparatorJoinsDigits",
              "1\x1F"
              "2 5 " +
                  ERDOS,
              "cutoff x is not a nonnegative integer"),
        fails("CutoffOverflows", "340282366920938463463374607431768211456 0",
              "cutoff x is not a nonnegative integer"),
        fails("MalformedCount", "12 -1", "number k of classes is not a nonnegative integer"),
        fails("CountTooWide", "12 18446744073709551616", "k does not fit in memory index type"),
        fails("CountTooWideBeforeAnythingElse", "12 18446744073709551616 x",
              "k does not fit in memory index type"),
        fails("MissingResidue", "6 2 2 0 3", "missing residue a_2"),
        fails("MissingResidueBeforeBadModulus", "12 2 2 0 1", "missing residue a_2"),
        fails("MissingResidueOfClassOne", "10 1 1", "missing residue a_1"),
        fails("MalformedModulus", "12 2 2 0 x 1", "modulus n_2 is not a nonnegative integer"),
        fails("ClassNumberTen", "100 10 2 0 3 0 4 1 6 5 12 7 13 0 14 0 15 0 16 0 17 +-1",
              "residue a_10 is not a nonnegative integer"),
        fails("EmptyFamily", "7 0", "an empty family cannot cover the integers"),
        fails("SurplusAfterEmptyFamily", "7 0 8", "unexpected extra token \"8\""),
        fails("SurplusBeforeSweep", "4 1 2 0 junk more", "unexpected extra token \"junk\""),
        fails("AdmissionBeforeSurplus", "4 1 1 0 junk", "class 1 has modulus 1 <= 1")),
    case_name);

// Quoted form of the first surplus token.
INSTANTIATE_TEST_SUITE_P(
    Quoting, Verdicts,
    ::testing::Values(
        fails("DoubleQuote", "7 0 a\"b", R"(unexpected extra token "a\"b")"),
        fails("Backslash", "7 0 C:\\dir", R"(unexpected extra token "C:\\dir")"),
        fails("Apostrophe", "7 0 it's", R"(unexpected extra token "it's")"),
        fails("Accented", "7 0 \xC3\xA9", "unexpected extra token \"\xC3\xA9\""),
        fails("CombiningMark", "7 0 e\xCC\x81", R"(unexpected extra token "e\u{301}")"),
        fails("Nul", std::string("7 0 \0", 5), R"(unexpected extra token "\0")"),
        fails("Delete", "7 0 \x7F", R"(unexpected extra token "\u{7f}")"),
        fails("ByteOrderMark",
              "7 0 \xEF\xBB\xBF"
              "9",
              R"(unexpected extra token "\u{feff}9")"),
        fails("Emoji", "7 0 \xF0\x9F\x98\x80", "unexpected extra token \"\xF0\x9F\x98\x80\"")),
    case_name);

// Bytes that are not UTF-8 anywhere in the file win over every field error.
INSTANTIATE_TEST_SUITE_P(
    Utf8, Verdicts,
    ::testing::Values(fails("Utf16ByteOrderMark",
                            // "1" in UTF-16LE after its byte order mark: 4 bytes, the NUL kept.
                            std::string("\xFF\xFE"
                                        "1\0",
                                        4),
                            "cannot read cand.txt: stream did not contain valid UTF-8"),
                      fails("Latin1Letter", "12 5 " + ERDOS + " \xE9 ",
                            "cannot read cand.txt: stream did not contain valid UTF-8"),
                      fails("EncodedSurrogate", "\xED\xA0\x80",
                            "cannot read cand.txt: stream did not contain valid UTF-8"),
                      fails("AfterAFieldError", "4 1 1 0\xFF",
                            "cannot read cand.txt: stream did not contain valid UTF-8"),
                      // E3 80 80 is U+3000, white space; a lead byte as its third byte
                      // must not pass for a continuation.
                      fails("LeadByteAsThirdByte",
                            "12 5 " + ERDOS.substr(0, 16) +
                                "12\xE3\x80\xC0"
                                "7",
                            "cannot read cand.txt: stream did not contain valid UTF-8"),
                      fails("LeadByteAsFourthByte", "7 0 \xF0\x9F\x98\xC0",
                            "cannot read cand.txt: stream did not contain valid UTF-8"),
                      fails("NulBytesAreText", std::string("7 0 1\0", 6),
                            R"(unexpected extra token "1\0")")),
    case_name);

// Admission: canonical classes, increasing moduli, the cutoff and the exact period.
INSTANTIATE_TEST_SUITE_P(
    Admission, Verdicts,
    ::testing::Values(
        fails("ModulusOneBeforeMissingClass", "12 3 2 0 1 0", "class 2 has modulus 1 <= 1"),
        fails("ModulusOneAtClassOne", "5 1 1 5", "class 1 has modulus 1 <= 1"),
        fails("ModulusZero", "5 2 2 0 0 0", "class 2 has modulus 0 <= 1"),
        fails("ClassOneBeforeMissingClassTwo", "10 2 1 0", "class 1 has modulus 1 <= 1"),
        fails("RepeatedModulus", "12 3 2 0 3 0 3 1",
              "moduli are not strictly increasing at class 3: 3 <= 3"),
        fails("FallingModulus", "12 3 2 0 6 1 4 3",
              "moduli are not strictly increasing at class 3: 4 <= 6"),
        fails("AboveCutoff", "6 2 2 0 7 0", "class 2 has modulus 7 above cutoff 6"),
        fails("AboveCutoffBeforeResidue", "1 1 2 5", "class 1 has modulus 2 above cutoff 1"),
        fails("ResidueNotBelowModulus", "12 2 4 4 6 1",
              "class 1 is not canonical: residue 4 is not below modulus 4"),
        fails("ValuesPrintByValue", "12 2 +004 0004 6 1",
              "class 1 is not canonical: residue 4 is not below modulus 4"),
        fails("PeriodAboveLimit", "200000000 1 100000001 0",
              "exact period 100000001 exceeds checker safety limit 100000000; this checker "
              "rejects rather than samples"),
        fails("PeriodAboveLimitAtClassTwo", "20000 2 10000 0 10001 0",
              "exact period 100010000 exceeds checker safety limit 100000000; this checker "
              "rejects rather than samples"),
        fails("LcmOverflows", MAX + " 2 3 0 340282366920938463463374607431768211454 1",
              "least common multiple overflows 128-bit exact arithmetic"),
        fails("LcmFitsBecauseThreeDividesMax", MAX + " 2 3 0 " + MAX + " 1",
              "exact period " + MAX +
                  " exceeds checker safety limit 100000000; this checker rejects rather than "
                  "samples"),
        fails("EmptyFamilyAfterCount", "5 0", "an empty family cannot cover the integers")),
    case_name);

// The residue sweep: the smallest uncovered residue, then the first inessential class.
INSTANTIATE_TEST_SUITE_P(
    Sweep, Verdicts,
    ::testing::Values(
        pass("CutoffNotLargestModulus", "20 5 " + ERDOS,
             "PASS: 5 canonical classes have distinct moduli <= 20, cover all residues modulo "
             "12, and every class is essential"),
        pass("OtherErdosResidues", "12 5 2 1 3 1 4 2 6 0 12 8",
             "PASS: 5 canonical classes have distinct moduli <= 12, cover all residues modulo "
             "12, and every class is essential"),
        fails("ModulusEqualToCutoff", "6 2 2 0 6 5",
              "not a covering system: residue 1 modulo the common period 6 is uncovered"),
        fails("PlusSignsEverywhere", "+12 +1 +3 +0",
              "not a covering system: residue 1 modulo the common period 3 is uncovered"),
        fails("SmallestUncovered", "3 2 2 0 3 0",
              "not a covering system: residue 1 modulo the common period 6 is uncovered"),
        fails("FirstGapAfterCovered", "4 2 2 1 4 0",
              "not a covering system: residue 2 modulo the common period 4 is uncovered"),
        fails("ZeroIsTheGap", "3 2 2 1 3 1",
              "not a covering system: residue 0 modulo the common period 6 is uncovered"),
        fails("SingleClass", "2 1 2 0",
              "not a covering system: residue 1 modulo the common period 2 is uncovered"),
        fails("CoverageBeforeEssentiality", "4 2 2 0 4 0",
              "not a covering system: residue 1 modulo the common period 4 is uncovered"),
        fails("PeriodAtLimit", "100000000 1 100000000 99999999",
              "not a covering system: residue 0 modulo the common period 100000000 is uncovered"),
        fails("PeriodAtLimitSwept", "100000000 2 256 0 390625 0",
              "not a covering system: residue 1 modulo the common period 100000000 is uncovered"),
        fails("NotMinimal", "12 6 2 0 3 0 4 1 5 0 6 5 12 7",
              "not minimal: removing class 0 (mod 5) still leaves a cover"),
        fails("FirstInessentialNamed", "12 7 2 0 3 0 4 1 5 0 6 5 8 1 12 7",
              "not minimal: removing class 0 (mod 5) still leaves a cover"),
        fails("ContainedInEarlierClass", "24 6 2 0 3 0 4 1 6 5 12 7 24 1",
              "not minimal: removing class 1 (mod 24) still leaves a cover")),
    case_name);

}  // namespace
}  // namespace amberlode::testing

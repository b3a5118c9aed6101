// The outputs of amberlode-search: the candidate file and the JSON answer.
#include "find/answer.h"

#include <gtest/gtest.h>

namespace amberlode::find {
namespace {

TEST(SearchAnswer, CandidateFileSortsTheClasses) {
  // The first number written is the largest modulus, here 12, and the second is the count of
  // classes, 5. The classes then follow by increasing modulus.
  EXPECT_EQ(candidate_text({{12, 11}, {2, 0}, {6, 1}, {3, 0}, {4, 1}}),
            "12\n5\n2 0\n3 0\n4 1\n6 1\n12 11\n");
  // Equal moduli are kept, not merged, and go by residue.
  EXPECT_EQ(candidate_text({{4, 3}, {4, 1}}), "4\n2\n4 1\n4 3\n");
  // With no classes there is no largest modulus, so 0 stands in for it.
  EXPECT_EQ(candidate_text({}), "0\n0\n");
}

TEST(SearchAnswer, Json) {
  SearchAnswer answer;
  answer.status = SearchAnswer::Status::found;
  answer.classes = {{3, 2}, {2, 0}, {6, 1}, {3, 0}, {6, 5}};
  answer.period = 6;
  answer.nodes = 9;
  // Three decimals are printed: 0.0125 is held as a double just above the half, so it rounds up to
  // 0.013.
  answer.seconds = 0.0125;
  answer.seed = UINT64_MAX;
  EXPECT_EQ(answer_json(answer),
            "{\"status\": \"found\", \"classes\": [[\"2\", \"0\"], [\"3\", \"0\"], [\"3\", \"2\"], "
            "[\"6\", \"1\"], [\"6\", \"5\"]], \"uncovered\": \"0\", \"period\": \"6\", "
            "\"seconds\": 0.013, \"nodes\": 9, \"seed\": \"18446744073709551615\"}\n");
  SearchAnswer stopped;
  // 2^100 does not fit in 64 bits, so this fails if the count is narrowed before it is printed.
  stopped.uncovered = (u128{1} << 100);
  EXPECT_EQ(answer_json(stopped),
            "{\"status\": \"stopped\", \"classes\": [], \"uncovered\": "
            "\"1267650600228229401496703205376\", \"period\": \"0\", \"seconds\": 0.000, "
            "\"nodes\": 0, \"seed\": \"0\"}\n");
  EXPECT_EQ(status_name(SearchAnswer::Status::none), "none");
}

}  // namespace
}  // namespace amberlode::find

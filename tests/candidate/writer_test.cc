// The writer of candidate text: its exact lines, and the reader reading every written
// family back to the same numbers, at the ends of the 128-bit range as well.
#include "candidate/writer.h"

#include <gtest/gtest.h>

#include <vector>

#include "candidate/reader.h"

namespace amberlode {
namespace {

TEST(CandidateText, Lines) {
  const std::vector<ResidueClass> erdos = {{2, 0}, {3, 0}, {4, 1}, {6, 5}, {12, 7}};
  EXPECT_EQ(candidate_text(12, erdos), "12 5\n2 0\n3 0\n4 1\n6 5\n12 7\n");
  EXPECT_EQ(candidate_text(0, {}), "0 0\n");
}

TEST(CandidateText, ReadBackByTheReader) {
  const u128 most = ~u128{0};
  const struct {
    u128 cutoff;
    std::vector<ResidueClass> classes;
  } cases[] = {
      {1, {{1, 0}}},
      {most, {{most, most - 1}, {u128{1} << 64, (u128{1} << 64) - 1}}},
      {u128{10000000000000000000u} * 10, {{18446744073709551615u, 0}, {7, 6}, {7, 6}}},
  };
  for (const auto& c : cases) {
    const std::string text = candidate_text(c.cutoff, c.classes);
    CandidateReader reader(text);
    u128 cutoff = 0;
    u128 count = 0;
    ASSERT_TRUE(reader.read_cutoff(&cutoff)) << text;
    ASSERT_TRUE(reader.read_count(&count)) << text;
    EXPECT_EQ(cutoff, c.cutoff);
    ASSERT_EQ(count, c.classes.size());
    for (size_t i = 0; i < c.classes.size(); ++i) {
      ResidueClass read{};
      ASSERT_TRUE(reader.read_class(i + 1, &read)) << text;
      EXPECT_EQ(read.modulus, c.classes[i].modulus) << text;
      EXPECT_EQ(read.residue, c.classes[i].residue) << text;
    }
    EXPECT_TRUE(reader.read_end()) << text;
  }
}

}  // namespace
}  // namespace amberlode

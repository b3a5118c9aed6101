// Argument handling in-process, where an empty argument vector can be made (the kernel
// gives a started program at least an empty element 0).
#include "process/arguments.h"

#include <gtest/gtest.h>

namespace amberlode {
namespace {

// Feeds read_arguments hand-built vectors, each ended by a null pointer as main's is, and checks
// the kind of the result and the detail that goes with it: the reason, the index or the path.
TEST(ReadArguments, EmptyVectorUsesTheDefaultName) {
  const char* const argv[] = {nullptr};
  const Arguments a = read_arguments(0, argv);
  EXPECT_EQ(a.kind, Arguments::Kind::usage);
  EXPECT_EQ(a.reason, "usage: amberlode CANDIDATE.txt");
}

TEST(ReadArguments, ExaminesElementsInOrder) {
  struct Case {
    std::vector<const char*> argv;
    Arguments::Kind kind;
    int index;
  };
  // The first fault met decides. Two bad elements at 1 and 2 report 1; in the last row the extra
  // operand at 2 comes before the bad byte at 3, so the result is usage.
  const Case cases[] = {
      {{"amberlode", "a.txt"}, Arguments::Kind::run, 0},
      {{"amberlode", "-"}, Arguments::Kind::run, 0},
      {{"\xFF"}, Arguments::Kind::invalid_utf8, 0},
      {{"amberlode", "\xC0\x80"}, Arguments::Kind::invalid_utf8, 1},
      {{"amberlode", "a", "\xED\xA0\x80"}, Arguments::Kind::invalid_utf8, 2},
      {{"amberlode", "\xFF", "\xFF"}, Arguments::Kind::invalid_utf8, 1},
      {{"amberlode", "a", "b", "\xFF"}, Arguments::Kind::usage, 0},
  };
  for (const Case& c : cases) {
    std::vector<const char*> argv = c.argv;
    // The terminator goes into a copy, so that c.argv.size() stays the argument count without it.
    argv.push_back(nullptr);
    const Arguments a = read_arguments(static_cast<int>(c.argv.size()), argv.data());
    EXPECT_EQ(a.kind, c.kind) << c.argv.size();
    if (a.kind == Arguments::Kind::invalid_utf8) {
      EXPECT_EQ(a.index, c.index);
    }
    if (a.kind == Arguments::Kind::run) {
      EXPECT_EQ(a.path, c.argv[1]);
    }
  }
}

}  // namespace
}  // namespace amberlode

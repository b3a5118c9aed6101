// The option table on a command of its own, for what no command's table shows yet: the
// refusals built from a row's range and nouns, three names sharing a prefix, the operand's
// name, and --help laid out from the rows. The report's own table is held to its exact
// behaviour in tests/report/options_test.cc.
#include "process/options.h"

#include <gtest/gtest.h>

#include <vector>

namespace amberlode {
namespace {

// Runs a small option table through read_command_line and option_help and compares the refusals,
// the recorded uses, the operands and the help text with literal expectations. The read helper
// supplies the table and the operand's noun, so each test gives just the arguments and, where it
// matters, how many operands are allowed.
bool is_even_length(std::string_view text) { return text.size() % 2 == 0; }

using Value = OptionSpec::Value;
// The order of the rows is part of the expectations: uses name a row by its index, and the
// ambiguity message and the help list the rows in this order. The first three names share the
// prefix "al", which makes --al ambiguous.
constexpr OptionSpec ROWS[] = {
    {.name = "alpha", .help = "a flag"},
    {.name = "alpine",
     .value = Value::number,
     .help = "a number from 3 to 7",
     .default_text = "5",
     .least = 3,
     .most = 7},
    {.name = "altitude",
     .value = Value::list,
     .help = "a list whose help runs on past the end of the first line of its row, and "
             "needs a second one",
     .accepts = is_even_length,
     .needs = "an even number of characters",
     .missing = "a few characters"},
    {.name = "a-name-longer-than-its-column", .value = Value::file, .help = "a file"},
};

CommandLine read(std::vector<const char*> argv, Operands count = Operands::one) {
  // Taken before the null is appended, so the terminator is not counted. The vector dies on
  // return, but the callers pass string literals, so pointers to the characters stay valid.
  const int argc = static_cast<int>(argv.size());
  argv.push_back(nullptr);
  return read_command_line(argc, argv.data(), ROWS, "seed", count);
}

TEST(OptionTable, Refusals) {
  struct Case {
    std::vector<const char*> argv;
    const char* reason;
  };
  // 2 and 8 lie just outside the range 3 to 7. For --altitude, 'abc' has an odd length and is
  // refused with the row's needs text, while no value at all gives its missing text. An empty
  // value after = counts as missing for a file, and --v resolves to --version, which is not in
  // ROWS.
  const Case cases[] = {
      {{"cmd"}, "no seed given"},
      {{"cmd", "a", "b"}, "more than one seed given"},
      {{"cmd", "--al", "s"}, "ambiguous option '--al' (could be --alpha, --alpine or --altitude)"},
      {{"cmd", "--alpine=2", "s"}, "option --alpine needs an integer from 3 to 7, not '2'"},
      {{"cmd", "--alpine=8", "s"}, "option --alpine needs an integer from 3 to 7, not '8'"},
      {{"cmd", "s", "--alpine"}, "option --alpine needs a number"},
      {{"cmd", "--alt=abc", "s"},
       "option --altitude needs an even number of characters, not 'abc'"},
      {{"cmd", "s", "--altitude"}, "option --altitude needs a few characters"},
      {{"cmd", "--a-name=", "s"}, "option --a-name-longer-than-its-column needs a file name"},
      {{"cmd", "--alpha=1", "s"}, "option --alpha takes no value"},
      {{"cmd", "--v=1", "s"}, "option --version takes no value"},
      // The first refusal in the order given is the one told.
      {{"cmd", "a", "--alpine=9", "b"}, "option --alpine needs an integer from 3 to 7, not '9'"},
      {{"cmd", "a", "b", "--alpine=9"}, "more than one seed given"},
  };
  for (const Case& c : cases) {
    const CommandLine line = read(c.argv);
    EXPECT_EQ(line.kind, CommandLine::Kind::usage) << c.reason;
    EXPECT_EQ(line.reason, c.reason);
  }
}

TEST(OptionTable, UsesInTheOrderGiven) {
  const CommandLine line =
      read({"cmd", "--alpine", "3", "--alti=ab", "s", "--alpha", "--alpine=+7", "--a-n", "f"});
  // Fatal, as is the size check below, because the loop indexes uses by the expected length.
  ASSERT_EQ(line.kind, CommandLine::Kind::run) << line.reason;
  EXPECT_EQ(line.operand, "s");
  struct Use {
    size_t row;
    std::string_view text;
    u128 number;
  };
  // A repeated option is recorded again, not merged: --alpine appears as row 1 twice. The text
  // stays as typed, so "+7" keeps its sign beside the number 7, and rows that take no number have
  // 0.
  const std::vector<Use> want = {{1, "3", 3}, {2, "ab", 0}, {0, "", 0}, {1, "+7", 7}, {3, "f", 0}};
  ASSERT_EQ(line.uses.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(line.uses[i].row, want[i].row) << i;
    EXPECT_EQ(line.uses[i].text, want[i].text) << i;
    EXPECT_EQ(line.uses[i].number, want[i].number) << i;
  }
  EXPECT_EQ(read({"cmd", "s", "-h"}).kind, CommandLine::Kind::help);
  // --vers settles the result before the unknown --bogus is reached, so there is no refusal.
  EXPECT_EQ(read({"cmd", "--vers", "--bogus"}).kind, CommandLine::Kind::version);
}

// A command that takes several operands gets them in order, wherever the options are.
TEST(OptionTable, SeveralOperands) {
  // After -- even --alpine is an operand, which is why one use is expected, that of --alpha.
  const CommandLine line =
      read({"cmd", "a", "--alpha", "b", "--", "--alpine", "c"}, Operands::one_or_more);
  ASSERT_EQ(line.kind, CommandLine::Kind::run) << line.reason;
  EXPECT_EQ(line.operands, (std::vector<std::string_view>{"a", "b", "--alpine", "c"}));
  EXPECT_EQ(line.operand, "a");
  ASSERT_EQ(line.uses.size(), 1u);
  EXPECT_EQ(read({"cmd", "--alpha"}, Operands::one_or_more).reason, "no seed given");
  // A command whose options can stand for its operands counts them itself.
  const CommandLine none = read({"cmd", "--alpha"}, Operands::any);
  EXPECT_EQ(none.kind, CommandLine::Kind::run) << none.reason;
  EXPECT_TRUE(none.operands.empty());
}

// Help texts start at column 22. The word "of" would bring the --altitude line from 78 to 81
// characters, so it wraps to that column; the long name already runs past it, so its help follows
// after two spaces.
TEST(OptionTable, HelpLaidOutFromTheRows) {
  EXPECT_EQ(option_help(ROWS),
            "  --alpha             a flag\n"
            "  --alpine N          a number from 3 to 7 (default 5)\n"
            "  --altitude LIST     a list whose help runs on past the end of the first line\n"
            "                      of its row, and needs a second one\n"
            "  --a-name-longer-than-its-column FILE  a file\n"
            "  -h, --help          print this help and exit\n"
            "  --version           print the version and exit\n");
}

// A row may name its value itself.
TEST(OptionTable, HelpNamesAValueByItsPlaceholder) {
  constexpr OptionSpec NAMED[] = {
      {.name = "split", .value = Value::list, .help = "a part", .placeholder = "I/N"}};
  // The row takes 28 characters, the newline 1 and the start of the next row 4, which makes 33.
  EXPECT_EQ(option_help(NAMED).substr(0, 33), "  --split I/N         a part\n  -h");
}

TEST(OptionTable, UsageAndVersionName) {
  EXPECT_EQ(usage_text("cmd", "usage: cmd SEED", "no seed given"),
            "cmd: no seed given\nusage: cmd SEED\nTry 'cmd --help' for more information.\n");
  // Just the name and the final newline are checked, so a new version number does not break the
  // test.
  const std::string version = version_text("cmd");
  EXPECT_EQ(version.substr(0, 4), "cmd ");
  EXPECT_EQ(version.back(), '\n');
}

}  // namespace
}  // namespace amberlode

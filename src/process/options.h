// A command's options as one table: each row gives an option's long name, the value it
// takes with its bounds, its default and its line of --help, and both the parser and the
// help text read the rows, so that an option is described once. The parser reads the
// command line as GNU tools read theirs (getopt_long): "--name=value" or "--name value",
// any unambiguous abbreviation of a name, options before and after the operands, "--" to
// end them, then one operand or, for a command that takes them, several. Every argument
// must be UTF-8. --help (also -h) and
// --version follow every command's own rows.
#pragma once

#include <amberlode/types.h>

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace amberlode {

struct OptionSpec {
  enum class Value {
    none,    // a flag
    number,  // a decimal integer from `least` to `most`, in the candidate's number syntax
    file,    // a file name, not empty
    list,    // a text that `accepts` takes
  };
  std::string_view name{};  // without the leading "--"
  Value value = Value::none;
  // What --help says of the option, and the default it names after that when not empty:
  // "(default {default_text})".
  std::string_view help{};
  std::string_view default_text{};
  u128 least = 0;
  u128 most = 0;
  // A number's refusal says "a nonnegative integer" rather than its range (for counts,
  // whose bound is only the machine's).
  bool count = false;
  // A list's test, what a list must be for its refusal ("needs {needs}, not '...'"), and
  // what is missing when no value is given ("needs {missing}").
  bool (*accepts)(std::string_view) = nullptr;
  std::string_view needs{};
  std::string_view missing{};
  // The value's name in --help when not the kind's own (N, FILE, LIST).
  std::string_view placeholder{};
};

// One option as given on the command line: its row, its value text and, for a number,
// the value.
struct OptionUse {
  size_t row = 0;
  std::string_view text;
  u128 number = 0;
};

struct CommandLine {
  enum class Kind {
    run,           // `operands` with the options `uses`
    help,          // --help or -h
    version,       // --version
    usage,         // a wrong command line: `reason` says what is wrong
    invalid_utf8,  // an argument is not UTF-8: `reason` is the internal report
  };
  Kind kind = Kind::run;
  std::string_view operand;  // the first operand
  std::vector<std::string_view> operands;
  // The options in the order given; a later use of an option overrides an earlier one.
  std::vector<OptionUse> uses;
  std::string reason;
};

// How many operands a command takes: exactly one, any number from one up, or any number
// (a command whose options can stand for its operands checks their count itself).
enum class Operands { one, one_or_more, any };

// Reads the arguments against `rows`; `operand` names an operand in the refusals ("no
// candidate given", "more than one candidate given"). Not reentrant: getopt_long keeps its
// state in globals, which this resets on every call.
CommandLine read_command_line(int argc, const char* const* argv, std::span<const OptionSpec> rows,
                              std::string_view operand, Operands count = Operands::one);

// The lines of --help that describe `rows`, then --help and --version: the name and its
// value's placeholder in a column of 20, the help wrapped to 80 columns beside it.
std::string option_help(std::span<const OptionSpec> rows);

// What goes to standard error for a wrong command line: the reason, the usage lines and a
// pointer to --help.
std::string usage_text(std::string_view command, std::string_view usage, std::string_view reason);

// The text of --version: the command's name and the library's version.
std::string version_text(std::string_view command);

}  // namespace amberlode

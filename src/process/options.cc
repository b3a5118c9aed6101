// The option table's parser, through getopt_long, and its help lines.
#include "process/options.h"

#include <amberlode/types.h>
#include <amberlode/version.h>
#include <getopt.h>

#include <optional>

#include "base/utf8.h"
#include "candidate/number.h"

namespace amberlode {

namespace {

// The rows every command has after its own.
constexpr OptionSpec HELP_ROW{.name = "help", .help = "print this help and exit"};
constexpr OptionSpec VERSION_ROW{.name = "version", .help = "print the version and exit"};

// The values getopt_long returns for the long options: FIRST_ROW plus the row, above every
// character, so that an option given a value it does not take (optopt set to one of these)
// is told apart from an unknown short option (optopt set to its character).
constexpr int FIRST_ROW = 256;

// "-": every argument that is not an option comes back in order as the value of option
// 1 (so getopt_long never reorders argv, whatever POSIXLY_CORRECT says); ":": a missing
// value comes back as ':', and getopt_long prints nothing itself.
constexpr const char* SHORT_OPTIONS = "-:h";

// The command's rows, then --help and --version.
class Rows {
 public:
  explicit Rows(std::span<const OptionSpec> own) : own_(own) {}
  size_t size() const { return own_.size() + 2; }
  const OptionSpec& operator[](size_t i) const {
    return i < own_.size() ? own_[i] : i == own_.size() ? HELP_ROW : VERSION_ROW;
  }
  size_t help() const { return own_.size(); }
  size_t version() const { return own_.size() + 1; }

 private:
  std::span<const OptionSpec> own_;
};

CommandLine usage(std::string reason) {
  CommandLine c;
  c.kind = CommandLine::Kind::usage;
  c.reason = std::move(reason);
  return c;
}

std::string option_name(const OptionSpec& row) { return "option --" + std::string(row.name); }

// The rows whose names `arg` ("--name" or "--name=value") abbreviates.
std::vector<std::string_view> candidates(const Rows& rows, std::string_view arg) {
  std::string_view name = arg.substr(2);
  name = name.substr(0, name.find('='));
  std::vector<std::string_view> found;
  for (size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].name.substr(0, name.size()) == name) found.push_back(rows[i].name);
  }
  return found;
}

// The reason for an option getopt_long refused with '?': unknown, ambiguous, or given a
// value it does not take.
std::string refusal(const Rows& rows, std::string_view arg, int optopt_value) {
  if (optopt_value >= FIRST_ROW) {
    return option_name(rows[static_cast<size_t>(optopt_value - FIRST_ROW)]) + " takes no value";
  }
  if (arg.substr(0, 2) != "--") {
    return "unknown option '-" + std::string(1, static_cast<char>(optopt_value)) + "'";
  }
  const std::vector<std::string_view> names = candidates(rows, arg);
  if (names.size() > 1) {
    std::string s = "ambiguous option '" + std::string(arg) + "' (could be";
    for (size_t i = 0; i < names.size(); ++i) {
      s += i == 0 ? " --" : i + 1 == names.size() ? " or --" : ", --";
      s += names[i];
    }
    return s + ")";
  }
  return "unknown option '" + std::string(arg) + "'";
}

// What an option needs when it was given no value.
std::string missing(const OptionSpec& row) {
  switch (row.value) {
    case OptionSpec::Value::number:
      return "a number";
    case OptionSpec::Value::file:
      return "a file name";
    default:
      return std::string(row.missing);
  }
}

// Takes the value `text` of `row` into `*use`; false with `*why` set when it is not fit.
bool take_value(const OptionSpec& row, std::string_view text, OptionUse* use, std::string* why) {
  use->text = text;
  switch (row.value) {
    case OptionSpec::Value::number: {
      const std::optional<u128> n = parse_decimal(text);
      if (n && *n >= row.least && *n <= row.most) {
        use->number = *n;
        return true;
      }
      *why =
          option_name(row) + " needs " +
          (row.count ? std::string("a nonnegative integer")
                     : "an integer from " + to_decimal(row.least) + " to " + to_decimal(row.most)) +
          ", not '" + std::string(text) + "'";
      return false;
    }
    case OptionSpec::Value::file:
      if (!text.empty()) return true;
      *why = option_name(row) + " needs a file name";
      return false;
    case OptionSpec::Value::list:
      if (row.accepts(text)) return true;
      *why = option_name(row) + " needs " + std::string(row.needs) + ", not '" + std::string(text) +
             "'";
      return false;
    case OptionSpec::Value::none:
      return true;
  }
  return false;
}

// The getopt_long table of `rows`, ended by the null row it expects.
std::vector<option> long_options(const Rows& rows) {
  std::vector<option> options;
  for (size_t i = 0; i < rows.size(); ++i) {
    // The names are views of string literals, each ended by its NUL.
    options.push_back({rows[i].name.data(),
                       rows[i].value == OptionSpec::Value::none ? no_argument : required_argument,
                       nullptr, FIRST_ROW + static_cast<int>(i)});
  }
  options.push_back({nullptr, 0, nullptr, 0});
  return options;
}

// Appends `text` to `*s` wrapped at 80 columns, each line after the first indented by
// `indent` columns, which the first line is taken to have reached already.
void append_wrapped(std::string_view text, size_t indent, std::string* s) {
  constexpr size_t WIDTH = 80;
  size_t column = indent;
  bool first = true;
  while (!text.empty()) {
    const size_t space = text.find(' ');
    const std::string_view word = text.substr(0, space);
    text = space == std::string_view::npos ? std::string_view() : text.substr(space + 1);
    if (!first && column + 1 + word.size() > WIDTH) {
      *s += '\n';
      s->append(indent, ' ');
      column = indent;
    } else if (!first) {
      *s += ' ';
      ++column;
    }
    *s += word;
    column += word.size();
    first = false;
  }
}

}  // namespace

CommandLine read_command_line(int argc, const char* const* argv, std::span<const OptionSpec> own,
                              std::string_view operand, Operands operand_count) {
  const Rows rows(own);
  // Only the elements before the first null pointer count.
  int count = 0;
  while (count < argc && argv[count] != nullptr) ++count;
  for (int i = 0; i < count; ++i) {
    const std::string_view arg(argv[i]);
    if (!is_valid_utf8(arg)) {
      CommandLine bad;
      bad.kind = CommandLine::Kind::invalid_utf8;
      bad.reason = "argument " + std::to_string(i) + " is not valid UTF-8: \"" +
                   escape_invalid_utf8(arg) + "\"";
      return bad;
    }
  }
  const std::string none_given = "no " + std::string(operand) + " given";
  const std::string too_many = "more than one " + std::string(operand) + " given";
  if (count == 0) return usage(none_given);

  CommandLine c;
  const auto add_operand = [&](std::string_view arg) {
    if (!c.operands.empty() && operand_count == Operands::one) return false;
    if (c.operands.empty()) c.operand = arg;
    c.operands.push_back(arg);
    return true;
  };
  const std::vector<option> options = long_options(rows);
  // getopt_long keeps its place in globals; 0 starts it afresh, as for a new argv. In the
  // order-keeping mode chosen by SHORT_OPTIONS it never writes to argv.
  optind = 0;
  opterr = 0;
  char* const* args = const_cast<char* const*>(argv);  // never written, see above
  for (;;) {
    const int before = optind == 0 ? 1 : optind;
    const int got = getopt_long(count, args, SHORT_OPTIONS, options.data(), nullptr);
    if (got == -1) break;
    if (got == 1) {
      if (!add_operand(optarg)) return usage(too_many);
    } else if (got == 'h' || got == FIRST_ROW + static_cast<int>(rows.help())) {
      c.kind = CommandLine::Kind::help;
      return c;
    } else if (got == FIRST_ROW + static_cast<int>(rows.version())) {
      c.kind = CommandLine::Kind::version;
      return c;
    } else if (got == ':') {
      const OptionSpec& row = rows[static_cast<size_t>(optopt - FIRST_ROW)];
      return usage(option_name(row) + " needs " + missing(row));
    } else if (got == '?') {
      // The refused argument is the one getopt_long just stepped over.
      return usage(refusal(rows, argv[optind > before ? optind - 1 : before], optopt));
    } else {
      OptionUse use;
      use.row = static_cast<size_t>(got - FIRST_ROW);
      std::string why;
      const OptionSpec& row = rows[use.row];
      if (!take_value(row, row.value == OptionSpec::Value::none ? "" : optarg, &use, &why)) {
        return usage(why);
      }
      c.uses.push_back(use);
    }
  }
  // After "--", the rest are operands whatever they look like.
  for (int i = optind; i < count; ++i) {
    if (!add_operand(argv[i])) return usage(too_many);
  }
  if (c.operands.empty() && operand_count != Operands::any) return usage(none_given);
  return c;
}

std::string option_help(std::span<const OptionSpec> own) {
  // The name column: two spaces, the name and its placeholder, padded to 20, two spaces.
  constexpr size_t NAME_WIDTH = 18;
  constexpr size_t INDENT = 2 + NAME_WIDTH + 2;
  const Rows rows(own);
  std::string s;
  for (size_t i = 0; i < rows.size(); ++i) {
    const OptionSpec& row = rows[i];
    std::string name = i == rows.help() ? "-h, --" : "--";
    name += row.name;
    if (!row.placeholder.empty()) {
      name += ' ';
      name += row.placeholder;
    } else {
      switch (row.value) {
        case OptionSpec::Value::none:
          break;
        case OptionSpec::Value::number:
          name += " N";
          break;
        case OptionSpec::Value::file:
          name += " FILE";
          break;
        case OptionSpec::Value::list:
          name += " LIST";
          break;
      }
    }
    s += "  " + name;
    s.append(name.size() < NAME_WIDTH ? NAME_WIDTH - name.size() : 0, ' ');
    s += "  ";
    std::string help(row.help);
    if (!row.default_text.empty()) help += " (default " + std::string(row.default_text) + ")";
    append_wrapped(help, INDENT, &s);
    s += '\n';
  }
  return s;
}

std::string usage_text(std::string_view command, std::string_view usage, std::string_view reason) {
  std::string s(command);
  s += ": ";
  s += reason;
  s += "\n";
  s += usage;
  s += "\nTry '";
  s += command;
  s += " --help' for more information.\n";
  return s;
}

std::string version_text(std::string_view command) {
  return std::string(command) + " " + std::to_string(AMBERLODE_VERSION_MAJOR) + "." +
         std::to_string(AMBERLODE_VERSION_MINOR) + "." + std::to_string(AMBERLODE_VERSION_PATCH) +
         "\n";
}

}  // namespace amberlode

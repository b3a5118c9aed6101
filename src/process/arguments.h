// The command line: exactly one argument after the program name, the candidate path.
// Elements 0, 1 and 2 are examined in that order and must be UTF-8; element 3 and later
// never are.
#pragma once

#include <string>
#include <string_view>

namespace amberlode {

struct Arguments {
  enum class Kind {
    run,           // `path` is the candidate
    usage,         // wrong number of arguments: `reason` is the usage reason
    invalid_utf8,  // element `index` is not UTF-8: `reason` is the internal report
  };
  Kind kind;
  std::string_view path;
  std::string reason;
  int index = 0;
};

Arguments read_arguments(int argc, const char* const* argv);

}  // namespace amberlode

// Argument handling.
#include "process/arguments.h"

#include "base/utf8.h"

namespace amberlode {

namespace {

// `program` goes into the reason unchanged, so callers pass either a literal or an argv[0] that
// examine() has already accepted.
Arguments usage(std::string_view program) {
  Arguments a;
  a.kind = Arguments::Kind::usage;
  a.reason = "usage: ";
  a.reason.append(program);
  a.reason += " CANDIDATE.txt";
  return a;
}

// Whether element `index` is valid UTF-8; if not, fills `*bad` with the report.
bool examine(const char* const* argv, int index, Arguments* bad) {
  // The element must not be null, which read_arguments() checks before each call; `*bad` stays
  // untouched when the element is valid.
  const std::string_view element(argv[index]);
  if (is_valid_utf8(element)) return true;
  bad->kind = Arguments::Kind::invalid_utf8;
  bad->index = index;
  bad->reason = "argument " + std::to_string(index) + " is not valid UTF-8: \"" +
                escape_invalid_utf8(element) + "\"";
  return false;
}

}  // namespace

Arguments read_arguments(int argc, const char* const* argv) {
  if (argc <= 0 || argv == nullptr || argv[0] == nullptr) return usage("amberlode");
  Arguments bad;
  if (!examine(argv, 0, &bad)) return bad;
  const std::string_view program(argv[0]);
  if (argc < 2 || argv[1] == nullptr) return usage(program);
  if (!examine(argv, 1, &bad)) return bad;
  if (argc < 3 || argv[2] == nullptr) {
    Arguments a;
    a.kind = Arguments::Kind::run;
    // This views argv's own storage without copying, so argv must outlive the result.
    a.path = argv[1];
    return a;
  }
  // Already one argument too many, but a malformed element 2 is still reported as invalid_utf8
  // rather than usage.
  if (!examine(argv, 2, &bad)) return bad;
  return usage(program);
}

}  // namespace amberlode

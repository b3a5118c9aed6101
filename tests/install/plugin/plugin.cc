// A plugin built on the static library: one C entry point that checks a candidate's text
// and copies the verdict line out.
#include <amberlode/amberlode.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

static_assert(std::string_view(AMBERLODE_VERSION_STRING) == EXPECTED_VERSION);
static_assert(AMBERLODE_VERSION_MAJOR == EXPECTED_MAJOR &&
              AMBERLODE_VERSION_MINOR == EXPECTED_MINOR &&
              AMBERLODE_VERSION_PATCH == EXPECTED_PATCH);

// Writes the verdict line of `text` (NUL-terminated, cut to fit) into `out` and returns
// the verdict's kind: 0 pass, 1 fail, 2 no verdict.
extern "C" __attribute__((visibility("default"))) int plugin_check(const char* text, char* out,
                                                                   size_t size) {
  const amberlode::Verdict verdict = amberlode::check_text(text);
  const std::string line = amberlode::verdict_line(verdict);
  if (size > 0) {
    const size_t n = line.size() < size ? line.size() : size - 1;
    std::memcpy(out, line.data(), n);
    out[n] = '\0';
  }
  switch (verdict.kind) {
    case amberlode::Verdict::Kind::pass:
      return 0;
    case amberlode::Verdict::Kind::fail:
      return 1;
    case amberlode::Verdict::Kind::internal:
      break;
  }
  return 2;
}

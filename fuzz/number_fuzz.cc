// Fuzz target: the number syntax. The input bytes are one token; parse_decimal must agree
// with a model that works on the digit string alone: at most one leading '+', then one
// or more ASCII digits, and a value of at most 2^128 - 1 found by comparing the digits,
// leading zeros stripped, with those of 2^128 - 1.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/utf8.h"
#include "candidate/number.h"
#include "candidate/reader.h"
#include "candidate/token_stream.h"
#include "fuzz_support.h"

namespace amberlode::fuzz {
namespace {

const std::string MAX_DIGITS = "340282366920938463463374607431768211455";

// The canonical digits of the value of `text`, or nothing when it is no number.
std::optional<std::string> model_digits(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  const size_t first = text.find_first_not_of('0');
  const std::string digits =
      first == std::string_view::npos ? "0" : std::string(text.substr(first));
  if (digits.size() > MAX_DIGITS.size()) return std::nullopt;
  if (digits.size() == MAX_DIGITS.size() && digits > MAX_DIGITS) return std::nullopt;
  return digits;
}

void check_token(std::string_view text) {
  const std::optional<std::string> want = model_digits(text);
  const std::optional<u128> got = parse_decimal(text);
  require(got.has_value() == want.has_value(), "parse_decimal accepts exactly the model's numbers");
  if (got) require(to_decimal(*got) == *want, "parse_decimal gives the model's value", *want);

  // The field reader on a text of this one token: the same decision, and a reason that
  // names the field and never shows the token.
  if (!is_valid_utf8(text) || TokenStream(text).next_token() != text) return;
  CandidateReader reader(text);
  u128 value = 0;
  const bool ok = reader.read_cutoff(&value);
  require(ok == want.has_value(), "the reader decides as parse_decimal");
  if (ok) {
    require(value == *got, "the reader gives the parsed value");
  } else {
    require(reader.rule() == Verdict::Rule::not_integer, "the reader's rule for a malformed field");
    require(reader.reason() == "cutoff x is not a nonnegative integer", "the reader's reason",
            reader.reason());
  }
}

}  // namespace
}  // namespace amberlode::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace amberlode;
  fuzz::check_token(std::string_view(reinterpret_cast<const char*>(data), size));

  CandidateReader empty("");
  u128 value = 0;
  fuzz::require(!empty.read_cutoff(&value) && empty.reason() == "missing cutoff x",
                "a missing field is reported by name");
  return 0;
}

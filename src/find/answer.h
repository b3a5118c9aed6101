// What amberlode-search prints: the family as a candidate file, or the whole answer as one
// JSON object (--json). Pure text, so that the tests reach it without a process.
#pragma once

#include <amberlode/types.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace amberlode::find {

struct SearchAnswer {
  enum class Status { found, none, stopped };
  Status status = Status::stopped;
  // Found: the cover. Stopped: the best family so far. None: empty.
  std::vector<ResidueClass> classes;
  u128 uncovered = 0;  // of the family in `classes` (0 when found)
  u128 period = 0;
  uint64_t nodes = 0;  // of the exact search, when it ran
  double seconds = 0;
  uint64_t seed = 0;
};

// "found", "none" or "stopped": the word of the JSON answer and of the Python result.
std::string_view status_name(SearchAnswer::Status status);

// The candidate file of `classes`: the largest modulus as the cutoff, the count, then one
// "n a" pair a line, the moduli increasing (ties by residue).
std::string candidate_text(std::vector<ResidueClass> classes);

// The answer as one JSON object on one line: "status", "classes" (each [modulus, residue]
// as strings of decimal digits, in the candidate file's order), "uncovered" and "period"
// (strings of digits), "seconds", "nodes" and "seed" (the seed a string of digits).
std::string answer_json(const SearchAnswer& answer);

}  // namespace amberlode::find

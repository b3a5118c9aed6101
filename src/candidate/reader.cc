// The end of a candidate: no token after the last class.
#include "candidate/reader.h"

namespace amberlode {

bool CandidateReader::read_end() {
  if (tokens_.expect_end(&reason_)) return true;
  rule_ = Verdict::Rule::extra_token;
  return false;
}

}  // namespace amberlode

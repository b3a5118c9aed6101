// Process start-up: standard descriptors that are closed are opened on /dev/null, so the
// candidate never lands on 0, 1 or 2 and a verdict line to a closed stream goes nowhere
// quietly; SIGPIPE is ignored, so a reader that has gone away shows as a write error.
#pragma once

namespace amberlode {

void prepare_process();

}  // namespace amberlode

// The exit statuses of the commands, one table for all of them. A verdict ends a run with
// 0 (pass) or 1 (fail), and a search with 0 (found) or 1 (none exists); the others say what
// else happened. Above 2 a number keeps one meaning within a command, but two commands may
// give it two (4 is the report's missing picture and the search's stop). When more than
// one applies, a command ends with the smallest, except that a run that reached no verdict
// always ends with INTERNAL_FAILURE_STATUS.
#pragma once

namespace amberlode {

inline constexpr int PASS_STATUS = 0;
inline constexpr int FAIL_STATUS = 1;
// A wrong command line: the usage went to standard error and nothing was done.
inline constexpr int USAGE_STATUS = 2;
// A file the command was asked to write (a picture, a certificate, a Coq proof) could not
// be written; the answer itself was printed.
inline constexpr int NOT_WRITTEN_STATUS = 3;
// A picture was asked for a family whose period is above the picture's limit: the file
// was written, and its picture says that no picture is drawn at that period.
inline constexpr int NO_PICTURE_STATUS = 4;
// A certificate or a Coq proof was asked for a verdict that has none (an admission rule),
// or whose certificate or proof would cost more than the work budget: nothing was written.
inline constexpr int NO_CERTIFICATE_STATUS = 5;
// A search stopped (its time limit, or an interrupt) before it found a cover or proved
// that none exists: the best family so far was given.
inline constexpr int STOPPED_STATUS = 4;
// No verdict was reached: out of memory, or an argument that is not UTF-8.
inline constexpr int INTERNAL_FAILURE_STATUS = 101;

}  // namespace amberlode

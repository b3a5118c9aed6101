// The verdict lines and the ways a run ends. Only the driver writes to the standard
// streams, and only through here.
#pragma once

#include <amberlode/types.h>

#include <string_view>

#include "process/status.h"
#include "process/system.h"

namespace amberlode {

// The exit status of a verdict: PASS_STATUS, FAIL_STATUS, or INTERNAL_FAILURE_STATUS when
// none was reached.
int exit_status(const Verdict& verdict);

// Writes all of `text` to `fd`, going on after a partial write and retrying after EINTR.
// Returns 0, or the errno of the write that failed.
int write_all(int fd, std::string_view text, System& sys = default_system());

// Writes the PASS line to standard output. Returns normally when it is written or the
// descriptor was not open for writing; any other error is an internal failure.
void write_pass(std::string_view line, System& sys = default_system());

// Writes "FAIL: {reason}" to standard error and ends the process with status 1, at once
// and without unwinding: nothing the run holds needs releasing by then.
[[noreturn]] void fail(std::string_view reason, System& sys = default_system());

// Reports a condition that is no verdict on the candidate and ends with status 101.
[[noreturn]] void internal_failure(std::string_view message, System& sys = default_system());
// The same for the command named `command`: "{command}: internal failure: {message}",
// written without allocating when the line fits 4096 bytes.
[[noreturn]] void internal_failure(std::string_view command, std::string_view message,
                                   System& sys = default_system());

// Writes `text` to `fd` (1 or 2). A descriptor not open for writing takes the text
// nowhere; any other write error is an internal failure of `command`.
void write_to(std::string_view command, int fd, std::string_view text,
              System& sys = default_system());

// Writes `text` to `fd` (1 or 2) and ends the process with `status`. A descriptor not
// open for writing takes the text nowhere; any other write error is an internal failure
// of `command`.
[[noreturn]] void finish_with(std::string_view command, int fd, std::string_view text, int status,
                              System& sys = default_system());

}  // namespace amberlode

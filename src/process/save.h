// Writing a whole file, such as the report's picture: created or truncated, written in
// full, closed, with the system's error text on failure.
#pragma once

#include <string>
#include <string_view>

#include "process/system.h"

namespace amberlode {

// Writes `content` to the file at `path` (handed to the system unchanged). On failure
// returns false and sets `*err` to "cannot write {path}: {error text}".
bool save_file(std::string_view path, std::string_view content, std::string* err,
               System& sys = default_system());

}  // namespace amberlode

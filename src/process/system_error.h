// The text of an operating-system error: the C library's description of the error number
// in the C locale, then the number, as in "No such file or directory (os error 2)".
#pragma once

#include <string>

namespace amberlode {

std::string system_error_text(int errnum);

}  // namespace amberlode

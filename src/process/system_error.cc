// System error text from the XSI strerror_r.
#include "process/system_error.h"

#include "base/utf8.h"

// With _GNU_SOURCE (which g++ and clang++ define) <string.h> declares the GNU strerror_r
// that returns a char*. The XSI variant, which always fills the caller's buffer, is
// glibc's __xpg_strerror_r.
extern "C" int __xpg_strerror_r(int errnum, char* buf, size_t buflen);  // NOLINT

namespace amberlode {

std::string system_error_text(int errnum) {
  // The checker never calls setlocale, so the descriptions are the C locale's.
  char buf[256];
  buf[0] = '\0';
  __xpg_strerror_r(errnum, buf, sizeof buf);
  buf[sizeof buf - 1] = '\0';
  return replace_invalid_utf8(buf) + " (os error " + std::to_string(errnum) + ")";
}

}  // namespace amberlode

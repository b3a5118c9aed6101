// Whether the tests run under AddressSanitizer, which maps terabytes of shadow memory at
// start-up (no address-space limit leaves room for it) and ends the process on a failed
// operator new instead of throwing: tests that run a binary under such a limit skip then.
#pragma once

namespace amberlode::testing {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool UNDER_ASAN = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool UNDER_ASAN = true;
#else
inline constexpr bool UNDER_ASAN = false;
#endif
#else
inline constexpr bool UNDER_ASAN = false;
#endif

}  // namespace amberlode::testing

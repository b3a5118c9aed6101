// A plain reader of certificates (format version 1), written from the format alone for the
// tests: it shares no code with the producer. Groups of a split are found from the keys by
// a direct search for each key's parent; direct nodes are enumerated. It says whether the
// certificate states a true verdict about the family, and the first fault otherwise.
#pragma once

#include <amberlode/types.h>

#include <span>
#include <string>
#include <string_view>

namespace amberlode::testing {

// "" when `certificate` is a valid certificate about `family`, else the first fault with
// its line number.
std::string plain_check_certificate(std::span<const ResidueClass> family,
                                    std::string_view certificate);

}  // namespace amberlode::testing

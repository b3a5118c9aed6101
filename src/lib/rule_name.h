// The names of the verdict kinds and rules as the report prints them: the enumerator
// names themselves, so that a program reading the JSON and one using the header agree.
#pragma once

#include <amberlode/types.h>

#include <string_view>

namespace amberlode {

std::string_view kind_name(Verdict::Kind kind);
std::string_view rule_name(Verdict::Rule rule);

}  // namespace amberlode

// Residue classes as verify/ takes them: the public ResidueClass, with the limits that
// bound an admitted family (base/limits.h).
#pragma once

#include <amberlode/types.h>

#include "base/limits.h"
#include "base/u128.h"

// File names for unit tests, written as ASCII text whatever the platform's name characters are.
#pragma once

#include <string>

#include "text/tez_char.h"

// Returns `ascii` as a name in the platform's own form, character for character.
inline TezString TezName(const std::string& ascii) {
  return TezString(ascii.begin(), ascii.end());
}

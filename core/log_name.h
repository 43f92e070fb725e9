// What a log's name tells: "vemo%02d_%04d%02d%02d%02d%02d%02d.txt" carries the number of its first
// module and the time the log began.
#pragma once

#include <cstdint>

#include "text/tez_char.h"

// Returns the module number that `name` begins with: "vemo" and then a signed decimal of at most
// two characters, sign included, after optional white space as scanf's "%2d" reads it, held in 16
// bits ("vemo7_..." gives 7, "vemo123_..." 12, "vemo-5_..." 65,531). Returns `unmatched` when the
// name does not begin so.
std::uint16_t LogIdFromName(const TezString& name, std::uint16_t unmatched = 0);

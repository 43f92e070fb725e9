// The names of the two slot files of a channel, the dialogue's and convert -f slots' alike.
#pragma once

#include <cstdint>
#include <string_view>

#include "text/tez_char.h"

// Returns "module<module>_ch<channel>_<kind>_<logName>", the numbers in plain decimal and the
// log's name as given ("eng" or "raw" for `kind`).
TezString SlotFileName(std::string_view kind, std::uint32_t module, int channel,
                       const TezString& logName);

// Reading a log through the file layer into memory its caller owns.
#pragma once

#include <cstdint>
#include <span>

#include "file_access/file_access.h"

inline constexpr std::uint32_t kLogBlockBytes = 1200 * 48;  // 57,600: 1,200 samples

struct LogRead {
  std::uint32_t bytes = 0;  // read into the buffer, from its start
  bool whole = false;       // every block came back full
};

// Reads `into` from the start of `log` in blocks of kLogBlockBytes (the last one shorter when the
// buffer's size is not a multiple), stopping at the first block that comes back short; what was
// read stays, the rest of `into` is left as it was. Does not close the log.
LogRead ReadLogBlocks(TezFileHandle log, std::span<std::uint8_t> into);

// The log the benchmarks convert: 12-bit counts in no order (a fixed xorshift sequence), so that
// text lengths vary as in real channels and no branch on them is learnt.
#pragma once

#include <cstdint>
#include <vector>

#include "core/log_layout.h"

inline std::vector<std::uint8_t> RandomCountsLog() {
  std::vector<std::uint8_t> log(kLogBytes);
  std::uint32_t state = 2463534242U;
  for (std::uint32_t at = 0; at < kLogBytes; at += 2) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    const std::uint32_t count = state % 4096;
    log[at] = static_cast<std::uint8_t>(count & 0xFF);
    log[at + 1] = static_cast<std::uint8_t>(count >> 8);
  }
  return log;
}

// The ULEB128 varint that the RLE / bit-packing hybrid and DELTA_BINARY_PACKED put in their
// headers: seven bits a byte, least significant first, the high bit set on all bytes but the last.
#pragma once

#include <cstdint>
#include <vector>

inline void PutVarint(std::vector<std::uint8_t>& out, std::uint64_t value) {
  while (value >= 0x80) {
    out.push_back(static_cast<std::uint8_t>((value & 0x7F) | 0x80));
    value >>= 7;
  }
  out.push_back(static_cast<std::uint8_t>(value));
}

// The ULEB128 varint of the Thrift compact protocol and of the RLE / bit-packing hybrid's and
// DELTA_BINARY_PACKED's headers: seven bits a byte, least significant first, the high bit set on
// all bytes but the last; and the zigzag form that maps signed values onto it.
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

// Appends `value` zigzag-mapped (0, -1, 1, -2... to 0, 1, 2, 3...) as a varint. The shift of the
// unsigned form is defined for every value; the arithmetic shift spreads the sign over every bit.
inline void PutZigzag(std::vector<std::uint8_t>& out, std::int64_t value) {
  PutVarint(out,
            (static_cast<std::uint64_t>(value) << 1) ^ static_cast<std::uint64_t>(value >> 63));
}

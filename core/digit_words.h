// Decimal text built in a register: the characters of a short text packed into an integer, first
// character in the lowest byte, and stored with one or two fixed-size writes. Branch-free text
// for the hot loop, where random digit counts would defeat branch prediction.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

// The two characters of 0-99 ("07" for 7), the first in the low byte.
inline constexpr std::array<std::uint16_t, 100> kDigitPairWords = [] {
  std::array<std::uint16_t, 100> pairs{};
  for (int i = 0; i < 100; ++i) {
    pairs[i] = static_cast<std::uint16_t>(('0' + i / 10) | ('0' + i % 10) << 8);
  }
  return pairs;
}();

// Writes the low `N` bytes of `word` to `out`, lowest byte first.
template <std::size_t N>
inline void StoreLowBytes(char* out, std::uint64_t word) {
  static_assert(N <= sizeof word);
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(out, &word, N);
  } else {
    for (std::size_t i = 0; i < N; ++i) {
      out[i] = static_cast<char>(word >> (8 * i));
    }
  }
}

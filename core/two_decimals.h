// The text that C's "%.2f" gives a float, but rounded half away from zero on the float's exact
// value (C libraries round an exact tie to even: 4152.625 must give "4152.63", not "4152.62").
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/digit_words.h"

// Room that every text of FormatTwoDecimals fits in: a sign, the 39 digits of the largest float,
// the point and two decimals.
inline constexpr std::size_t kTwoDecimalsMax = 1 + 39 + 1 + 2;

// Writes the text of `value` to `out` (room for kTwoDecimalsMax characters, no terminating zero)
// and returns its length. A set sign bit gives a minus sign ("-0.00" for -0.004 and for -0.0);
// non-finite values give "inf", "-inf", "nan" or "-nan".
std::size_t FormatTwoDecimals(float value, char* out);

// Returns the text FormatTwoDecimals writes for `value`.
std::string TwoDecimalsText(float value);

// The text of 0-999 and a point ("7." for 7) in the low bytes, and its length in the top byte.
inline constexpr auto kWholeAndPointWords = [] {
  std::array<std::uint64_t, 1000> words{};
  for (unsigned whole = 0; whole < words.size(); ++whole) {
    std::uint64_t word = 0;
    unsigned bytes = 0;
    for (unsigned place = whole < 10 ? 1 : whole < 100 ? 10 : 100; place != 0; place /= 10) {
      word |= std::uint64_t{'0' + whole / place % 10} << (8 * bytes++);
    }
    word |= std::uint64_t{'.'} << (8 * bytes++);
    words[whole] = word | std::uint64_t{bytes} << 56;
  }
  return words;
}();

// For a value from 0.0 to 999.99 (sign bit clear): writes its text as FormatTwoDecimals does,
// then a line feed and a zero byte, at `out` (room for 8) and returns the text's length (4-6),
// writing nothing after the zero. For any other value returns 0 and writes nothing.
inline std::size_t FormatSmallTwoDecimalsLine(float value, char* out) {
  // One unsigned comparison of the bits leaves out negative values, -0.0, NaN and infinity.
  if (std::bit_cast<std::uint32_t>(value) >= std::bit_cast<std::uint32_t>(1000.0F)) {
    return 0;
  }
  // value x 100 is exact in double (24 + 7 bits). From 2^-15 on the product is a multiple of
  // 2^-36 below 2^17, so adding 0.5 is exact too; below 2^-15 the sum stays near 0.5, far under 1.
  // Either way the truncation rounds the exact value to nearest, halfway cases up.
  const double hundredths = static_cast<double>(value) * 100.0;
  // NOLINTNEXTLINE(bugprone-incorrect-roundings): exact here, as said above.
  const auto rounded = static_cast<std::uint32_t>(hundredths + 0.5);
  if (rounded >= 100000) {
    return 0;
  }
  const std::uint32_t whole = rounded / 100;
  const std::uint64_t head = kWholeAndPointWords[whole];
  const unsigned headBytes = static_cast<unsigned>(head >> 56);
  const std::uint64_t tail = kDigitPairWords[rounded - 100 * whole] | std::uint64_t{'\n'} << 16;
  const std::uint64_t word = (head & 0xFFFFFFFF) | tail << (8 * headBytes);
  const std::size_t bytes = headBytes + 4;
  // Two overlapping four-byte writes cover the six to eight bytes exactly.
  StoreLowBytes<4>(out, word);
  StoreLowBytes<4>(out + bytes - 4, word >> (8 * (bytes - 4)));
  return bytes - 2;
}

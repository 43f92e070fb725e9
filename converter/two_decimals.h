// The text that C's "%.2f" gives a float, but rounded half away from zero on the float's exact
// value (C libraries round an exact tie to even: 4152.625 must give "4152.63", not "4152.62").
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

#include "digit_words.h"

// Room that every text of FormatTwoDecimals fits in: a sign, the 39 digits of the largest float,
// the point and two decimals.
inline constexpr std::size_t kTwoDecimalsMax = 44;

// Writes the text of `value` to `out` (room for kTwoDecimalsMax characters, no terminating zero)
// and returns its length. A set sign bit gives a minus sign ("-0.00" for -0.004 and for -0.0);
// non-finite values give "inf", "-inf", "nan" or "-nan".
std::size_t FormatTwoDecimals(float value, char* out);

// For a value from 0.0 to 999.99 (sign bit clear): writes its text as FormatTwoDecimals does,
// then a line feed and a zero byte, at `out` (room for 8) and returns the text's length (4-6),
// writing nothing after the zero. For any other value returns 0 and writes nothing.
inline std::size_t FormatSmallTwoDecimalsLine(float value, char* out) {
  // One unsigned comparison of the bits leaves out negative values, -0.0, NaN and infinity.
  if (std::bit_cast<std::uint32_t>(value) >= std::bit_cast<std::uint32_t>(1000.0F)) {
    return 0;
  }
  // value x 100 is exact in double (24 + 7 bits). Adding 0.5 is exact too from 0.25 on, where
  // the product has no bit below 2^-33, and below 0.25 the sum stays under 1 however it rounds:
  // so the truncation rounds the exact value to nearest, halfway cases up.
  const double hundredths = static_cast<double>(value) * 100.0;
  const auto rounded = static_cast<std::uint32_t>(hundredths + 0.5);
  if (rounded >= 100000) {
    return 0;
  }
  const std::uint32_t whole = rounded / 100;
  // "hTT.CC\n" and a zero byte, then the leading zeros of "007.50\n" shifted out.
  std::uint64_t word = static_cast<std::uint64_t>('0' + whole / 100) |
                       std::uint64_t{kDigitPairWords[whole % 100]} << 8 | std::uint64_t{'.'} << 24 |
                       std::uint64_t{kDigitPairWords[rounded % 100]} << 32 |
                       std::uint64_t{'\n'} << 48;
  const unsigned skip = static_cast<unsigned>(whole < 100) + static_cast<unsigned>(whole < 10);
  word >>= 8 * skip;
  const std::size_t bytes = 8 - skip;
  // Two overlapping four-byte writes cover the six to eight bytes exactly.
  StoreLowBytes<4>(out, word);
  StoreLowBytes<4>(out + bytes - 4, word >> (8 * (bytes - 4)));
  return bytes - 2;
}

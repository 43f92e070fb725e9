#include "core/two_decimals.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

// Writes `value` in decimal at `out` (room for 20 digits) and returns the end of the digits.
char* WriteDecimal(std::uint64_t value, char* out) {
  return std::to_chars(out, out + 20, value).ptr;
}

// Writes the digits of a whole float too large for 64 bits (it is exactly mantissa x 2^exponent)
// and returns their end.
char* WriteHugeWhole(double whole, char* out) {
  int exponent = 0;
  const double fraction = std::frexp(whole, &exponent);
  // Limbs of nine decimal digits, least significant first; 2^128 needs five.
  constexpr int kLimbs = 5;
  constexpr std::uint32_t kLimbBase = 1000000000;
  std::uint32_t limbs[kLimbs] = {static_cast<std::uint32_t>(std::ldexp(fraction, 24))};
  for (int shift = exponent - 24; shift > 0; --shift) {
    std::uint32_t carry = 0;
    for (std::uint32_t& limb : limbs) {
      const std::uint64_t doubled = 2ULL * limb + carry;
      limb = static_cast<std::uint32_t>(doubled % kLimbBase);
      carry = static_cast<std::uint32_t>(doubled / kLimbBase);
    }
  }
  char digits[kLimbs * 9];
  for (int i = 0; i < kLimbs; ++i) {
    std::uint32_t limb = limbs[kLimbs - 1 - i];
    for (int d = 8; d >= 0; --d) {
      digits[9 * i + d] = static_cast<char>('0' + limb % 10);
      limb /= 10;
    }
  }
  // The value is at least 2^63 / 100, so a digit that is not zero comes before the end.
  int first = 0;
  while (digits[first] == '0') {
    ++first;
  }
  for (int i = first; i < kLimbs * 9; ++i) {
    *out++ = digits[i];
  }
  return out;
}

}  // namespace

std::size_t FormatTwoDecimals(float value, char* out) {
  char* end = out;
  if (std::signbit(value)) {
    *end++ = '-';
  }
  if (!std::isfinite(value)) {
    std::copy_n(std::isnan(value) ? "nan" : "inf", 3, end);
    return static_cast<std::size_t>(end + 3 - out);
  }
  // A float has 24 significant bits and 100 needs 7, so this product is exact in double and the
  // rounding below works on the float's exact value.
  const double hundredths = std::fabs(static_cast<double>(value)) * 100.0;
  constexpr double kTwoTo63 = 9223372036854775808.0;
  if (hundredths < kTwoTo63) {
    auto rounded = static_cast<std::uint64_t>(hundredths);
    if (hundredths - static_cast<double>(rounded) >= 0.5) {
      ++rounded;
    }
    end = WriteDecimal(rounded / 100, end);
    end[0] = '.';
    StoreLowBytes<2>(end + 1, kDigitPairWords[rounded % 100]);
    return static_cast<std::size_t>(end + 3 - out);
  }
  // So large a float is a whole number.
  end = WriteHugeWhole(std::fabs(static_cast<double>(value)), end);
  std::copy_n(".00", 3, end);
  return static_cast<std::size_t>(end + 3 - out);
}

std::string TwoDecimalsText(float value) {
  char text[kTwoDecimalsMax];
  return {text, FormatTwoDecimals(value, text)};
}

#include "two_decimals.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

// Writes `value` in decimal at `out` and returns the end of the digits.
char* WriteDecimal(std::uint64_t value, char* out) {
  char digits[20];
  char* start = digits + sizeof digits;
  do {
    *--start = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  const auto length = static_cast<std::size_t>(digits + sizeof digits - start);
  std::memcpy(out, start, length);
  return out + length;
}

// Writes the digits of a whole float too large for 64 bits (it is exactly mantissa x 2^exponent)
// and returns their end.
char* WriteHugeWhole(double whole, char* out) {
  int exponent = 0;
  const double fraction = std::frexp(whole, &exponent);
  // Limbs of nine decimal digits, least significant first; 2^128 needs five.
  constexpr std::uint32_t kLimbBase = 1000000000;
  std::uint32_t limbs[6] = {static_cast<std::uint32_t>(std::ldexp(fraction, 24)), 0, 0, 0, 0, 0};
  int used = 1;
  for (int shift = exponent - 24; shift > 0; --shift) {
    std::uint32_t carry = 0;
    for (int i = 0; i < used; ++i) {
      const std::uint64_t doubled = 2ULL * limbs[i] + carry;
      limbs[i] = static_cast<std::uint32_t>(doubled % kLimbBase);
      carry = static_cast<std::uint32_t>(doubled / kLimbBase);
    }
    if (carry != 0) {
      limbs[used++] = carry;
    }
  }
  out = WriteDecimal(limbs[used - 1], out);
  for (int i = used - 2; i >= 0; --i) {
    char nine[9];
    std::uint32_t limb = limbs[i];
    for (int d = 8; d >= 0; --d) {
      nine[d] = static_cast<char>('0' + limb % 10);
      limb /= 10;
    }
    std::memcpy(out, nine, sizeof nine);
    out += sizeof nine;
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
    std::memcpy(end, std::isnan(value) ? "nan" : "inf", 3);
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
    const auto cents = static_cast<unsigned>(rounded % 100);
    end[0] = '.';
    end[1] = static_cast<char>('0' + cents / 10);
    end[2] = static_cast<char>('0' + cents % 10);
    return static_cast<std::size_t>(end + 3 - out);
  }
  // So large a float is a whole number.
  end = WriteHugeWhole(std::fabs(static_cast<double>(value)), end);
  std::memcpy(end, ".00", 3);
  return static_cast<std::size_t>(end + 3 - out);
}

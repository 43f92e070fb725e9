#include "tests/support/exact_text.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <string>

namespace {

// The decimal digits of mantissa x 2^exponent (exponent >= 0), by doubling a digit string.
std::string WholeDigits(std::uint32_t mantissa, int exponent) {
  std::string digits = std::to_string(mantissa);  // most significant first
  for (int i = 0; i < exponent; ++i) {
    int carry = 0;
    for (auto d = digits.rbegin(); d != digits.rend(); ++d) {
      const int twice = (*d - '0') * 2 + carry;
      *d = static_cast<char>('0' + twice % 10);
      carry = twice / 10;
    }
    if (carry != 0) {
      digits.insert(digits.begin(), '1');
    }
  }
  return digits;
}

}  // namespace

std::string ExactTwoDecimals(float value) {
  const auto bits = std::bit_cast<std::uint32_t>(value);
  const std::string sign = (bits >> 31) != 0 ? "-" : "";
  const std::uint32_t biased = bits >> 23 & 0xFF;
  const std::uint32_t fraction = bits & 0x7FFFFF;
  if (biased == 0xFF) {
    return sign + (fraction != 0 ? "nan" : "inf");
  }
  const std::uint32_t mantissa = biased == 0 ? fraction : fraction | 0x800000;
  const int exponent = biased == 0 ? -149 : static_cast<int>(biased) - 150;
  if (exponent >= 0) {
    return sign + WholeDigits(mantissa, exponent) + ".00";
  }
  // mantissa x 100 < 2^31: from a shift of 32 on, the value is below 0.005 and rounds to 0.
  const int shift = -exponent;
  std::uint64_t hundredths = 0;
  if (shift < 32) {
    const std::uint64_t scaled = std::uint64_t{mantissa} * 100;
    const std::uint64_t remainder = scaled & ((std::uint64_t{1} << shift) - 1);
    hundredths = (scaled >> shift) + (remainder >= (std::uint64_t{1} << (shift - 1)) ? 1 : 0);
  }
  std::string cents = std::to_string(hundredths % 100);
  if (cents.size() < 2) {
    cents.insert(cents.begin(), '0');
  }
  return sign + std::to_string(hundredths / 100) + "." + cents;
}

float EngineeringValue(std::uint16_t count) {
  // The float nearest to q = 500 count / 4095, found with integers: each candidate f is compared
  // with q through |f x 4095 - 500 count|, all scaled by 2^27 (candidates from count 1 on are
  // whole multiples of 2^-27, and the products stay far below 2^63).
  if (count == 0) {
    return 0.0F;
  }
  const auto distance = [count](float f) {
    const auto scaled = static_cast<std::int64_t>(std::ldexp(static_cast<double>(f), 27));
    const std::int64_t d = scaled * 4095 - (std::int64_t{500} * count << 27);
    return d < 0 ? -d : d;
  };
  float best = static_cast<float>(500.0 * count / 4095.0);
  for (;;) {
    const float below = std::nextafter(best, 0.0F);
    const float above = std::nextafter(best, 1e9F);
    if (distance(below) < distance(best)) {
      best = below;
    } else if (distance(above) < distance(best)) {
      best = above;
    } else {
      return best;
    }
  }
}

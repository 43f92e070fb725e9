#include "exact_text.h"

#include <bit>
#include <cmath>

std::string ExactTwoDecimals(float value) {
  const auto bits = std::bit_cast<std::uint32_t>(value);
  const bool negative = (bits >> 31) != 0;
  const int biased = static_cast<int>(bits >> 23 & 0xFF);
  std::uint64_t mantissa = bits & 0x7FFFFF;
  int exponent = -149;
  if (biased != 0) {
    mantissa |= 0x800000;
    exponent = biased - 150;
  }
  // value = mantissa x 2^exponent, so value x 100 rounds half up by a shift.
  std::uint64_t hundredths = mantissa * 100;
  if (exponent < 0) {
    const int shift = -exponent;
    hundredths = shift >= 40 ? 0 : (hundredths + (1ULL << (shift - 1))) >> shift;
  } else {
    hundredths <<= exponent;
  }
  const auto cents = static_cast<unsigned>(hundredths % 100);
  std::string text = negative ? "-" : "";
  text += std::to_string(hundredths / 100);
  text += '.';
  text += static_cast<char>('0' + cents / 10);
  text += static_cast<char>('0' + cents % 10);
  return text;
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

#include "exact_text.h"

#include <bit>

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
  // The double quotient is within half an ulp of double of the exact one, far inside the float's.
  return static_cast<float>(count * 500.0 / 4095.0);
}

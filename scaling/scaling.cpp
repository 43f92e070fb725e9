#include "scaling.h"

#include <cmath>
#include <cstdint>

void ScaleCount(float high, float low, float* result, int count, int bits) {
  // Every step is in double and in this order, so that each value matches the float nearest to
  // the exact quotient. x87 targets must run this at 53-bit precision (the build sees to that).
  const double range = static_cast<double>(high) - static_cast<double>(low);
  const double scaled = range * static_cast<double>(static_cast<std::uint16_t>(count));
  const double fullScale = std::pow(2.0, bits) - 1.0;
  *result = static_cast<float>(scaled / fullScale + static_cast<double>(low));
}

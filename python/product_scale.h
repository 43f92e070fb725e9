// The engineering value of a count as a product, for arrays of them: bit for bit ScaleCount's
// quotient, at the cost of a multiplication instead of a division.
#pragma once

#include <cstdint>

#include "core/log_layout.h"
#include "scaling/scaling.h"

static_assert(kEngineeringLow == 0.0F, "the product leaves out the low end of the range");

// Returns the float that ScaleCount gives `count` on 0-500 with 12 bits. The double product
// count x (500 / 4095) and ScaleCount's double quotient both lie within 2^-52 (relative) of the
// exact value 100 x count / 819, which, its denominator odd, is at least 2^-34 (relative) away
// from any midpoint between two floats below 2^23: both round to the float nearest to it. The
// tests compare all 65,536 counts.
inline float ScaleCountByProduct(std::uint16_t count) {
  constexpr double kPerCount =
      (static_cast<double>(kEngineeringHigh) - 0.0) / (static_cast<double>(1U << kCountBits) - 1.0);
  return static_cast<float>(static_cast<double>(count) * kPerCount);
}

// The linear map from a channel's raw count to its engineering value.
#pragma once

#include <cfloat>
#include <cmath>
#include <cstdint>

// The scaling's double arithmetic must not carry excess precision: every step is rounded to
// double, as on a unit running at 53-bit precision (on 32-bit x86 the build asks for SSE2).
static_assert(FLT_EVAL_METHOD == 0 || FLT_EVAL_METHOD == 1,
              "ScaleCount needs double arithmetic without excess precision");

// Returns 2^bits exactly, as pow(2.0, bits) gives it, without a library call for the usual sizes.
inline double TwoToThePower(int bits) {
  if (bits >= 0 && bits < 64) {
    return static_cast<double>(std::uint64_t{1} << bits);
  }
  return std::ldexp(1.0, bits);
}

// Stores in `*result` the value of `count` on the range `low`..`high`: count 0 gives `low` and
// 2^bits - 1 gives `high` (up to a rounding step when high - low is not exact in double).
// Only the low 16 bits of `count` take part, read as 0..65535; larger counts are not clamped and
// give values above `high`. `bits` must be at least 1.
inline void ScaleCount(float high, float low, float* result, int count, int bits) {
  // Every step is in double and in this order, so that each value matches the float nearest to
  // the exact quotient.
  const double range = static_cast<double>(high) - static_cast<double>(low);
  const double scaled = range * static_cast<double>(static_cast<std::uint16_t>(count));
  const double fullScale = TwoToThePower(bits) - 1.0;
  *result = static_cast<float>(scaled / fullScale + static_cast<double>(low));
}

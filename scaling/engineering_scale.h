// The device's one scale: 12-bit counts onto the engineering range 0.0-500.0.
#pragma once

#include <cstdint>

#include "scaling/scaling.h"

inline constexpr float kEngineeringHigh = 500.0F;
inline constexpr float kEngineeringLow = 0.0F;
inline constexpr int kCountBits = 12;
inline constexpr std::uint16_t kLargestCount = (1U << kCountBits) - 1;  // 4,095

// Returns the engineering value of a count.
inline float ScaleToEngineering(std::uint16_t count) {
  float value = 0.0F;
  ScaleCount(kEngineeringHigh, kEngineeringLow, &value, count, kCountBits);
  return value;
}

/*
 * Pins the count-to-value map to exact results, comparing bit patterns where a last-place rounding
 * difference matters. Scaled fixes the range at 0-500 and 12 bits for the table, wrap and sweep
 * tests; the others call ScaleCount or TwoToThePower directly.
 */
#include "scaling/scaling.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>

#include "tests/support/exact_text.h"

namespace {

struct Worked {
  int count;
  // The expected float's bit pattern: 819 x 500 / 4095 is exactly 100, hence 0x42C80000.
  std::uint32_t bits;
};

// count x 500 / 4095 rounded to float, with the converter's constants.
constexpr Worked kWorked[] = {
    {0, 0x00000000},    {1, 0x3DFA0FA1},    {2, 0x3E7A0FA1},     {3, 0x3EBB8BB9},
    {409, 0x4247C17C},  {819, 0x42C80000},  {2047, 0x4379F05F},  {2048, 0x437A0FA1},
    {4094, 0x43F9F05F}, {4095, 0x43FA0000}, {4096, 0x43FA0FA1},  {8189, 0x4479F830},
    {8190, 0x447A0000}, {8191, 0x447A07D0}, {65535, 0x45FA0EA7},
};

float Scaled(int count) {
  // No count gives a negative value on this range, so a result never stored would show.
  float result = -1.0F;
  ScaleCount(500.0F, 0.0F, &result, count, 12);
  return result;
}

TEST(ScaleCount, WorkedValuesBitForBit) {
  for (const Worked& row : kWorked) {
    EXPECT_EQ(std::bit_cast<std::uint32_t>(Scaled(row.count)), row.bits) << "count " << row.count;
  }
}

TEST(ScaleCount, OnlyTheLowSixteenBitsOfTheCountTakePart) {
  EXPECT_EQ(Scaled(65536 + 5), Scaled(5));
  // -1 narrows to 65535, just as 65541 above narrows to 5.
  EXPECT_EQ(Scaled(-1), Scaled(65535));
}

TEST(ScaleCount, EveryCountIsTheFloatNearestTheExactQuotient) {
  // An int counter, as a 16-bit one would wrap at 65535 and never end the loop.
  for (int count = 0; count <= 65535; ++count) {
    const auto expected = EngineeringValue(static_cast<std::uint16_t>(count));
    ASSERT_EQ(std::bit_cast<std::uint32_t>(Scaled(count)), std::bit_cast<std::uint32_t>(expected))
        << "count " << count;
  }
}

TEST(ScaleCount, OtherRangesAndResolutions) {
  float result = 0.0F;
  ScaleCount(10.0F, -10.0F, &result, 0, 8);
  EXPECT_EQ(result, -10.0F);
  ScaleCount(10.0F, -10.0F, &result, 255, 8);
  EXPECT_EQ(result, 10.0F);
  // With one bit full scale is 2 - 1 = 1, so count 1 is already the top.
  ScaleCount(1.0F, 0.0F, &result, 1, 1);
  EXPECT_EQ(result, 1.0F);
}

TEST(ScaleCount, PowersOfTwoAreThoseOfTheStandardPowerFunction) {
  // Past the double's range at both ends too: subnormals, zero and infinity.
  for (int bits = -1100; bits <= 1100; ++bits) {
    // Exponents 0-63 take the shift and the rest ldexp, so the loop crosses both boundaries.
    ASSERT_EQ(std::bit_cast<std::uint64_t>(TwoToThePower(bits)),
              std::bit_cast<std::uint64_t>(std::pow(2.0, bits)))
        << "bits " << bits;
  }
}

}  // namespace

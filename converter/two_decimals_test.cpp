/*
 * Holds FormatTwoDecimals to its rounding rule from three sides: an exact reference for scaled
 * counts, fixed texts for ties and extreme values, and the C library for random floats. Each test
 * compares whole strings made by Text, so sign, digits and length all count.
 */
#include "two_decimals.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <string>

#include "exact_text.h"
#include "scaling.h"

namespace {

std::string Text(float value) {
  char out[kTwoDecimalsMax];
  // The string needs the returned length, as no terminating zero is written.
  return {out, FormatTwoDecimals(value, out)};
}

TEST(FormatTwoDecimals, EveryScaledCountMatchesTheExactRounding) {
  for (int count = 0; count <= 65535; ++count) {
    float value = 0.0F;
    ScaleCount(500.0F, 0.0F, &value, count, 12);
    ASSERT_EQ(Text(value), ExactTwoDecimals(value)) << "count " << count;
  }
}

TEST(FormatTwoDecimals, TiesRoundAwayFromZero) {
  struct Case {
    float value;
    const char* text;
  };
  // 0.125 is exact, so its 12.5 hundredths become 13; 0.005F is stored just below 0.005 and goes
  // down.
  const Case cases[] = {
      {4152.625F, "4152.63"},
      {4147.375F, "4147.38"},
      {-4152.625F, "-4152.63"},
      {0.125F, "0.13"},
      {0.375F, "0.38"},
      {0.005F, "0.00"},
      {1048576.125F, "1048576.13"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Text(c.value), c.text) << c.value;
  }
}

TEST(FormatTwoDecimals, SignsZeroesAndValuesThatAreNotNumbers) {
  struct Case {
    float value;
    const char* text;
  };
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // 9.2233720e16F times 100 stays just under 2^63 and takes the 64-bit path; 1e17F passes it and
  // needs the limbs.
  const Case cases[] = {
      {0.0F, "0.00"},
      {-0.0F, "-0.00"},
      {-0.004F, "-0.00"},
      {-0.006F, "-0.01"},
      {0.12210012F, "0.12"},
      {500.0F, "500.00"},
      {-1.5F, "-1.50"},
      {inf, "inf"},
      {-inf, "-inf"},
      {nan, "nan"},
      {-nan, "-nan"},
      {1e-45F, "0.00"},
      {16777216.0F, "16777216.00"},
      {std::numeric_limits<float>::max(), "340282346638528859811704183484516925440.00"},
      {-std::numeric_limits<float>::max(), "-340282346638528859811704183484516925440.00"},
      {1e17F, "99999998430674944.00"},
      {9.2233720e16F, "92233718306963456.00"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Text(c.value), c.text) << std::bit_cast<std::uint32_t>(c.value);
  }
}

TEST(FormatTwoDecimals, AgreesWithTheCLibraryWhereThereIsNoTie) {
  std::mt19937 random(12345);
  for (int i = 0; i < 200000; ++i) {
    // Random bit patterns spread the floats over all exponents, and the fixed seed repeats them.
    const float value = std::bit_cast<float>(static_cast<std::uint32_t>(random()));
    if (!std::isfinite(value)) {
      continue;
    }
    const double hundredths = std::fabs(static_cast<double>(value)) * 100.0;
    // On a tie the library may round to even, giving 0.12 for 0.125.
    if (hundredths - std::floor(hundredths) == 0.5) {
      continue;
    }
    char expected[64];
    std::snprintf(expected, sizeof expected, "%.2f", static_cast<double>(value));
    ASSERT_EQ(Text(value), expected) << std::bit_cast<std::uint32_t>(value);
  }
}

}  // namespace

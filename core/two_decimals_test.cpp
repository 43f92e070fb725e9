/*
 * Checks both formatters against references: ExactTwoDecimals, literal texts and, away from ties,
 * the C library's snprintf. Text runs the general formatter and Line the short one, which must
 * either write the same text with a line feed and a zero or refuse and leave the buffer alone.
 * Inputs are scaled counts, chosen edge values and random float bit patterns from fixed seeds, so
 * a failure repeats.
 */
#include "core/two_decimals.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "scaling/scaling.h"
#include "tests/support/exact_text.h"

namespace {

std::string Text(float value) {
  char out[kTwoDecimalsMax];
  // The formatter writes no terminating zero, so the returned length ends the string.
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
  // 0.005F is no tie: the float lies just below 0.005 and gives 0.00, while 0.125 is exact and
  // goes up to 0.13.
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
  // 9.2233720e16F is the largest float whose hundredths stay below 2^63, so it still takes the
  // 64-bit path; 1e17F is past that and goes through WriteHugeWhole.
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
    const float value = std::bit_cast<float>(static_cast<std::uint32_t>(random()));
    if (!std::isfinite(value)) {
      continue;
    }
    const double hundredths = std::fabs(static_cast<double>(value)) * 100.0;
    // At a tie the two differ by design: 0.125 is "0.12" when rounded to even, but "0.13" here.
    if (hundredths - std::floor(hundredths) == 0.5) {
      continue;
    }
    char expected[64];
    std::snprintf(expected, sizeof expected, "%.2f", static_cast<double>(value));
    ASSERT_EQ(Text(value), expected) << std::bit_cast<std::uint32_t>(value);
  }
}

// The line writer must give the general text, a line feed and a zero, and not touch the byte
// after them; values it does not take leave `out` as it was.
std::string Line(float value, std::size_t* length) {
  char out[16];
  std::memset(out, 'x', sizeof out);
  *length = FormatSmallTwoDecimalsLine(value, out);
  return {out, sizeof out};
}

std::string ExpectedLine(float value) {
  std::string line = ExactTwoDecimals(value) + '\n' + '\0';
  // Needs a line of at most 16 bytes, or the unsigned count of fill bytes would wrap.
  return line + std::string(16 - line.size(), 'x');
}

TEST(FormatSmallTwoDecimalsLine, WritesTheExactTextOfEveryValueItTakes) {
  const float kLargestTaken = 999.9949951171875F;  // rounds down to 999.99
  // 99.995F lies just above 99.995 and gives 100.00, so the whole part must be taken after
  // rounding; 9.995F lies just below 9.995 and gives 9.99.
  const float taken[] = {0.0F,     1e-45F,  0.004999F, 0.005F, 0.125F,  0.375F,       9.995F,
                         9.99499F, 99.995F, 100.0F,    500.0F, 999.99F, kLargestTaken};
  for (const float value : taken) {
    std::size_t length = 0;
    EXPECT_EQ(Line(value, &length), ExpectedLine(value)) << value;
    EXPECT_EQ(length, ExactTwoDecimals(value).size()) << value;
  }
  // Count 8189 gives 999.88, the last below 1000; 8190 gives 1000.00.
  for (int count = 0; count <= 8189; ++count) {
    float value = 0.0F;
    ScaleCount(500.0F, 0.0F, &value, count, 12);
    std::size_t length = 0;
    ASSERT_EQ(Line(value, &length), ExpectedLine(value)) << "count " << count;
  }
  std::mt19937 random(271828);
  // The bits of non-negative floats order as their values do, so each draw lies between 0 and
  // kLargestTaken.
  std::uniform_int_distribution<std::uint32_t> below(0,
                                                     std::bit_cast<std::uint32_t>(kLargestTaken));
  for (int i = 0; i < 1000000; ++i) {
    const float value = std::bit_cast<float>(below(random));
    std::size_t length = 0;
    ASSERT_EQ(Line(value, &length), ExpectedLine(value)) << std::bit_cast<std::uint32_t>(value);
  }
}

TEST(FormatSmallTwoDecimalsLine, LeavesEveryOtherValueToTheGeneralText) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The first is the next float after 999.9949951171875: its hundredths, about 99999.506, round to
  // 100000 and are refused only then. The others already fail the comparison of bits.
  const float refused[] = {
      999.99505615234375F, 1000.0F, 8001.83F, -0.0F, -0.005F, -1.0F, inf, -inf, nan, -nan};
  for (const float value : refused) {
    std::size_t length = 1;
    EXPECT_EQ(Line(value, &length), std::string(16, 'x')) << value;
    EXPECT_EQ(length, 0U) << value;
  }
}

}  // namespace

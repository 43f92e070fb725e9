#include "core/sample_time.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

TEST(SampleTime, RatesAsWritten) {
  struct Case {
    const char* text;
    std::optional<DecimalRate> rate;
  };
  const Case cases[] = {
      {"1000", DecimalRate{1, 3}},
      {"+2.5", DecimalRate{25, -1}},
      {"2.50", DecimalRate{25, -1}},
      {"0.001", DecimalRate{1, -3}},
      {"1e3", DecimalRate{1, 3}},
      {"12.5E-2", DecimalRate{125, -3}},
      {".5", DecimalRate{5, -1}},
      {"7.", DecimalRate{7, 0}},
      // Beyond 19 significant digits the first one dropped rounds the last one kept.
      {"12345678901234567891", DecimalRate{1234567890123456789, 1}},
      {"1.2345678901234567895", DecimalRate{1234567890123456790 / 10, -17}},
      {"99999999999999999995", DecimalRate{1, 20}},
      {"0", std::nullopt},
      {"0.0e5", std::nullopt},
      {"", std::nullopt},
      {".", std::nullopt},
      {"1.2.3", std::nullopt},
      {"1e", std::nullopt},
      {"1x", std::nullopt},
  };
  for (const Case& c : cases) {
    const std::optional<DecimalRate> rate = DecimalRateFromText(c.text);
    ASSERT_EQ(rate.has_value(), c.rate.has_value()) << c.text;
    if (rate) {
      EXPECT_EQ(rate->digits, c.rate->digits) << c.text;
      EXPECT_EQ(rate->exponent, c.rate->exponent) << c.text;
    }
  }
}

TEST(SampleTime, StartsWithinTheYearsOf64BitNanoseconds) {
  struct Case {
    LogStart start;
    std::optional<std::int64_t> nanoseconds;
  };
  const Case cases[] = {
      {{1970, 1, 1, 0, 0, 0}, 0},
      {{2014, 3, 2, 10, 39, 51}, 1393756791000000000},  // date -u -d '2014-03-02 10:39:51' +%s
      {{1969, 12, 31, 23, 59, 59}, -1000000000},
      {{2000, 2, 29, 0, 0, 0}, 951782400000000000},
      {{2262, 4, 11, 23, 47, 16}, 9223372036000000000},
      {{2262, 4, 11, 23, 47, 17}, std::nullopt},
      {{1677, 9, 21, 0, 12, 44}, -9223372036000000000},
      {{1677, 9, 21, 0, 12, 43}, std::nullopt},
      {{0, 1, 1, 0, 0, 0}, std::nullopt},
      {{9999, 12, 31, 23, 59, 59}, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StartNanoseconds(c.start), c.nanoseconds) << c.start.year;
  }
}

TEST(SampleTime, OffsetsRoundedHalfUpInIntegers) {
  struct Case {
    std::int64_t sample;
    DecimalRate rate;
    std::optional<std::int64_t> nanoseconds;
  };
  const Case cases[] = {
      {0, {1, 3}, 0},
      {1, {1, 3}, 1000000},
      {59999, {25, -1}, 23999600000000},
      {1, {3, 0}, 333333333},
      {2, {3, 0}, 666666667},
      // 1 / 204.8 s is 4,882,812.5 ns, a half that the double nearest 204.8 would round down.
      {1, {2048, -1}, 4882813},
      {1, {4, 8}, 3},
      {59999, {1, 300}, 0},
      {0, {1, -300}, 0},
      {1, {1, -300}, std::nullopt},
      // 9,223,372,036.854775807 s is the last nanosecond of 63 bits.
      {9223372036, {1, 0}, 9223372036000000000},
      {9223372037, {1, 0}, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SampleOffsetNanoseconds(c.sample, c.rate), c.nanoseconds)
        << c.sample << " at " << c.rate.digits << "e" << c.rate.exponent;
  }
}

}  // namespace

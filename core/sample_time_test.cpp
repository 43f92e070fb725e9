/*
 * Follows a rate from its text to the times it yields. RateFromText gives decimal digits and an
 * exponent, which FillSampleTimes and ExactFractionDigits use in integer arithmetic, so the tables
 * can state results to the last tick. StartSeconds is checked by itself against known second
 * counts.
 */
#include "core/sample_time.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace {

// Typed as RateDigits so that products with it are worked out in 128 bits, for which there are no
// literals. The 30-digit row below is 2 x 10^18 x 10^11 + 1.
constexpr RateDigits kTenTo18 = 1000000000000000000ULL;

TEST(SampleTime, RatesAsWrittenOrTheReason) {
  struct Case {
    const char* text;
    RateDigits digits;  // 0: refused
    int exponent;
    const char* problem;  // the start of the reason
  };
  // Trailing zeros move into the exponent: 2.50 is 25 x 10^-1, and the 1 with 39 zeros has one
  // significant digit, so it passes where the 37-digit row does not.
  const Case cases[] = {
      {"1000", 1, 3, ""},
      {"+2.5", 25, -1, ""},
      {"2.50", 25, -1, ""},
      {"10.5", 105, -1, ""},
      {"0.001", 1, -3, ""},
      {"1e3", 1, 3, ""},
      {"12.5E-2", 125, -3, ""},
      {".5", 5, -1, ""},
      {"7.", 7, 0, ""},
      // Every digit counts: 30 of them, then the most the times are exact with.
      {"2000000000.00000000000000000001", 2 * kTenTo18 * 100000000000ULL + 1, -20, ""},
      {"123456789012345678901234567890123456",
       123456789012345678ULL * kTenTo18 + 901234567890123456ULL, 0, ""},
      {"1234567890123456789012345678901234567", 0, 0,
       "the rate 1234567890123456789012345678901234567 has more than 36"},
      {"1000000000000000000000000000000000000000", 1, 39, ""},
      {"0", 0, 0, "the rate must be a number above 0, not '0'"},
      {"0.0e5", 0, 0, "the rate must be a number above 0"},
      {"", 0, 0, "the rate must be a number above 0, not ''"},
      {".", 0, 0, "the rate must be a number above 0"},
      {"1.2.3", 0, 0, "the rate must be a number above 0"},
      {"1e", 0, 0, "the rate must be a number above 0"},
      {"1x", 0, 0, "the rate must be a number above 0"},
      {" 1", 0, 0, "the rate must be a number above 0"},
      {"0x10", 0, 0, "the rate must be a number above 0"},
      {"inf", 0, 0, "the rate must be a number above 0"},
      {"-5", 0, 0, "the rate must be a number above 0"},
      {"1e999", 0, 0, "the rate must be a number above 0"},
      {"1e-999", 0, 0, "the rate must be a number above 0"},
      {"1e-320", 0, 0, "the rate 1e-320 is too small: the samples' times would overflow"},
  };
  for (const Case& c : cases) {
    const std::string problem = RateProblem(c.text);
    const std::optional<SampleRate> rate = RateFromText(c.text);
    if (c.digits == 0) {
      // Only as much of the reason is compared as the row gives.
      EXPECT_EQ(problem.substr(0, std::string(c.problem).size()), c.problem) << c.text;
      EXPECT_FALSE(rate) << c.text;
      continue;
    }
    EXPECT_EQ(problem, "") << c.text;
    ASSERT_TRUE(rate) << c.text;
    // Comparing inside EXPECT_TRUE needs no printer for a 128-bit integer; a failure shows the
    // rate's text instead of the two values.
    EXPECT_TRUE(rate->digits == c.digits) << c.text;
    EXPECT_EQ(rate->exponent, c.exponent) << c.text;
    // Exact equality without a tolerance: perSecond has to be the very double that std::stod reads
    // from the same text.
    EXPECT_EQ(rate->perSecond, std::stod(c.text)) << c.text;
  }
}

TEST(SampleTime, StartSecondsInTheProlepticGregorianCalendar) {
  struct Case {
    LogStart start;
    std::int64_t seconds;  // date -u -d '...' +%s
  };
  // 29 February 2000 is the last day of its 400-year era when years start in March: day 146,096
  // counted from 0, which comes to 11,016 days after 1970-01-01, or 951,782,400 s.
  const Case cases[] = {
      {{1970, 1, 1, 0, 0, 0}, 0},
      {{2014, 3, 2, 10, 39, 51}, 1393756791},
      {{1969, 12, 31, 23, 59, 59}, -1},
      {{2000, 2, 29, 0, 0, 0}, 951782400},
      {{2000, 2, 29, 23, 59, 59}, 951868799},
      {{1600, 3, 1, 0, 0, 0}, -11670912000},
      {{1582, 10, 4, 0, 0, 0}, -12220243200},
      {{0, 1, 1, 0, 0, 0}, -62167219200},
      {{9999, 12, 31, 23, 59, 59}, 253402300799},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StartSeconds(c.start), c.seconds) << c.start.year;
  }
}

// Digits beyond a double's precision must count: 2000000000.00000000000000000001 and 2000000000
// have the same nearest double, yet sample 2 falls on tick 0 for the first and tick 1 for the
// second.
TEST(SampleTime, TimesCutToTheTickFromTheRatesDigits) {
  constexpr std::int64_t kStart2014 = 1393756791;
  // In nanoseconds, 64 bits reach down to about -9,223,372,036.8548 s. At 1000 samples a second
  // from this start, sample 1146 is at -9,223,372,036.854 s and fits, while sample 1145, a
  // millisecond earlier, does not.
  constexpr std::int64_t kStart1677 = -9223372038;  // 1677-09-21 00:12:42
  constexpr std::int64_t kStart2262 = 9223372036;   // 2262-04-11 23:47:16
  struct Case {
    std::int64_t start;
    const char* rate;
    int digits;
    int sample;
    std::optional<std::int64_t> ticks;
  };
  const Case cases[] = {
      {0, "1000", 6, 1, 1000},
      {0, "1000", 9, 59999, 59999000000},
      {kStart2014, "1000", 6, 1, 1393756791001000},
      {0, "3", 9, 1, 333333333},
      {0, "3", 9, 2, 666666666},
      {0, "3", 6, 2, 666666},
      // 4,882,812.5 ns: a half, cut.
      {0, "204.8", 9, 1, 4882812},
      // A hair above 2 GHz: sample 2 is a hair before 1 ns, sample 3 after 1.
      {0, "2000000000.00000000000000000001", 9, 2, 0},
      {0, "2000000000.00000000000000000001", 9, 3, 1},
      {0, "2000000000", 9, 2, 1},
      {0, "2.5", 9, 59999, 23999600000000},
      {0, "0.5", 0, 3, 6},
      {0, "1e50", 9, 59999, 0},
      {0, "1e-30", 9, 0, 0},
      {0, "1e-30", 9, 1, std::nullopt},
      {0, "1e-300", 6, 1, std::nullopt},
      // A start outside 64 bits of nanoseconds: the rows inside have their time.
      {kStart1677, "1", 9, 0, std::nullopt},
      {kStart1677, "1", 9, 1, std::nullopt},
      {kStart1677, "1", 9, 2, -9223372036000000000},
      {kStart1677, "1000", 9, 1145, std::nullopt},
      {kStart1677, "1000", 9, 1146, -9223372036854000000},
      {kStart2262, "1", 9, 0, 9223372036000000000},
      {kStart2262, "1", 9, 1, std::nullopt},
      {kStart2262, "1000", 9, 854, 9223372036854000000},
      {kStart2262, "1000", 9, 855, std::nullopt},
      {kStart2262, "1", 6, 59999, 9223432035000000},
      {-62167219200, "1000", 6, 1, -62167219199999000},
  };
  for (const Case& c : cases) {
    const std::optional<SampleRate> rate = RateFromText(c.rate);
    ASSERT_TRUE(rate) << c.rate;
    // Times are built up from sample 0 with a carried remainder, so the vectors run up to the
    // wanted sample, which is then the last element.
    std::vector<std::int64_t> times(static_cast<std::size_t>(c.sample) + 1);
    std::vector<std::uint8_t> present(times.size());
    FillSampleTimes(c.start, *rate, c.digits, times, present);
    const char* what = c.rate;
    EXPECT_EQ(present.back() != 0, c.ticks.has_value())
        << what << " at 10^-" << c.digits << ", sample " << c.sample;
    // Both conditions are needed: reading an empty `ticks` is undefined, and a mismatch has
    // already been reported above.
    if (present.back() != 0 && c.ticks) {
      EXPECT_EQ(times.back(), *c.ticks)
          << what << " at 10^-" << c.digits << ", sample " << c.sample;
    }
  }
}

// 204.8 needs ten digits (0.0048828125 s) and 3 never ends, so both give the limit 9, the same
// answer as 1e9, which nine digits do hold exactly. A rate of 0.004 puts samples 250 s apart and
// needs none.
TEST(SampleTime, FractionDigitsThatHoldEverySampleExactly) {
  struct Case {
    const char* rate;
    int digits;
  };
  const Case cases[] = {
      {"1", 0},     {"0.5", 0}, {"0.004", 0}, {"2.5", 1},  {"1000", 3},   {"1e3", 3},
      {"204.8", 9}, {"3", 9},   {"1e6", 6},   {"2e6", 7},  {"1.25e9", 9}, {"1e9", 9},
      {"1e10", 9},  {"8", 3},   {"64", 6},    {"12.5", 2},
  };
  for (const Case& c : cases) {
    const std::optional<SampleRate> rate = RateFromText(c.rate);
    ASSERT_TRUE(rate) << c.rate;
    EXPECT_EQ(ExactFractionDigits(*rate), c.digits) << c.rate;
  }
}

}  // namespace

#include "python/frame_columns.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <string>
#include <vector>

#include "core/sample_time.h"
#include "core/slots.h"
#include "python/product_scale.h"
#include "tests/support/exact_text.h"
#include "tests/support/log_fixture.h"

namespace {

std::vector<std::uint8_t> Bytes(const std::string& log) {
  std::vector<std::uint8_t> bytes(log.size());
  std::memcpy(bytes.data(), log.data(), log.size());
  return bytes;
}

// Every count 0-65,535 somewhere: value v of sample j holds (j x 24 + v) mod 65,536.
std::string EveryCountLog() {
  // The cast wraps modulo 65,536: sample 2,731 begins at 65,544, stored as 8.
  return MakeLog(kLogSamples, [](int j, int v) { return static_cast<std::uint16_t>(j * 24 + v); });
}

TEST(ProductScale, EveryCountIsScaleCounts) {
  // The counter is wider than a count, since a 16-bit one would wrap to 0 after 65,535 and never
  // end the loop.
  for (unsigned count = 0; count <= 65535; ++count) {
    const auto c = static_cast<std::uint16_t>(count);
    // Comparing bit patterns is stricter than comparing floats, for which 0.0 and -0.0 are equal.
    ASSERT_EQ(std::bit_cast<std::uint32_t>(ScaleCountByProduct(c)),
              std::bit_cast<std::uint32_t>(ScaleToEngineering(c)))
        << count;
  }
}

TEST(FrameColumns, NamesByModuleOrPosition) {
  const std::vector<ChannelPick> picks = {{0, 3}, {0, 10}, {1, 0}, {1, 11}};
  const FrameColumns seven = ChooseFrameColumns(picks, 7, ChannelNaming::kModule);
  EXPECT_EQ(seven.names, (std::vector<std::string>{"module7_ch3", "module7_ch10", "module8_ch0",
                                                   "module8_ch11"}));
  ASSERT_EQ(seven.columns.size(), 4U);
  EXPECT_EQ(seven.columns[2].position, 1);
  EXPECT_EQ(seven.columns[2].module, 8U);
  EXPECT_EQ(ChooseFrameColumns(picks, 7, ChannelNaming::kPosition).names,
            (std::vector<std::string>{"m0_ch3", "m0_ch10", "m1_ch0", "m1_ch11"}));
  // The second module of the last id is numbered past 16 bits, as the CSV numbers it.
  EXPECT_EQ(ChooseFrameColumns({{1, 5}}, 65535, ChannelNaming::kModule).names,
            std::vector<std::string>{"module65536_ch5"});
}

TEST(FrameColumns, ValuesAndCountsOfEveryCount) {
  const std::vector<std::uint8_t> log = Bytes(EveryCountLog());
  const FrameColumns frame = ChooseFrameColumns({{0, 0}, {1, 7}}, 0, ChannelNaming::kModule);
  // Each column a log's place in a longer column of several logs: what lies between is untouched.
  const std::size_t stride = kLogSamples + 5;
  std::vector<float> values(2 * stride, -1.0F);
  std::vector<std::uint16_t> counts(2 * stride, 7);
  FillValueColumns(log.data(), kLogSamples, frame.columns, values.data(), stride);
  FillCountColumns(log.data(), kLogSamples, frame.columns, counts.data(), stride);
  for (int sample = 0; sample < kLogSamples; ++sample) {
    for (int column = 0; column < 2; ++column) {
      const int valueInSample = column == 0 ? 0 : 19;
      const auto count = static_cast<std::uint16_t>(sample * 24 + valueInSample);
      const std::size_t at = static_cast<std::size_t>(column) * stride + sample;
      ASSERT_EQ(counts[at], count) << sample;
      ASSERT_EQ(values[at], EngineeringValue(count)) << count;
    }
  }
  EXPECT_EQ(values[kLogSamples], -1.0F);
  EXPECT_EQ(counts[stride - 1], 7);
}

std::int64_t StartOf(int year, int month, int day, int hour, int minute, int second) {
  return StartSeconds(LogStart{year, month, day, hour, minute, second});
}

TEST(FrameColumns, RatesAndTimes) {
  EXPECT_EQ(CheckRate(1000.0), "");
  for (const double bad : {0.0, -1.0, 1.0 / 0.0, 0.0 / 0.0, 1e-310}) {
    EXPECT_NE(CheckRate(bad), "") << bad;
  }
  std::vector<double> seconds(3);
  FillSeconds(3, 3.0, seconds.data());
  EXPECT_EQ(seconds, (std::vector<double>{0.0, 1.0 / 3.0, 2.0 / 3.0}));

  // The decimal the double is written as, whatever its binary value: 0.1 is a tenth.
  struct RateCase {
    double rate;
    std::uint64_t digits;
    int exponent;
  };
  for (const RateCase& c : {RateCase{3.0, 3, 0}, RateCase{4e8, 4, 8}, RateCase{0.1, 1, -1},
                            RateCase{1000.1, 10001, -1}, RateCase{1e-300, 1, -300}}) {
    const FrameRate rate = FrameRateOf(c.rate);
    EXPECT_EQ(rate.perSecond, c.rate);
    EXPECT_TRUE(rate.decimal.digits == c.digits) << c.rate;
    EXPECT_EQ(rate.decimal.exponent, c.exponent) << c.rate;
  }

  std::vector<std::uint8_t> present(kLogSamples);
  const std::int64_t start = StartOf(2014, 3, 2, 10, 39, 51);
  const std::int64_t startNanoseconds = start * 1000000000;
  std::vector<std::int64_t> times(3);
  FillNanoseconds(3, FrameRateOf(3.0).decimal, start, times.data(), present);
  EXPECT_EQ(times, (std::vector<std::int64_t>{1393756791000000000, 1393756791333333333,
                                              1393756791666666666}));
  // At 4e8 a sample is 2.5 ns: the exact instant cut, where the double 59,997 / 4e8 x 1e9 falls
  // short of 149,992.5.
  FillNanoseconds(3, FrameRateOf(4e8).decimal, start, times.data(), present);
  EXPECT_EQ(times[1] - startNanoseconds, 2);
  std::vector<std::int64_t> late(kLogSamples);
  FillNanoseconds(kLogSamples, FrameRateOf(4e8).decimal, start, late.data(), present);
  EXPECT_EQ(late[59997] - startNanoseconds, 149992);
  EXPECT_EQ(late[59998] - startNanoseconds, 149995);
  // No start, no times; 60,000 samples two days apart reach past 2262, the end of
  // datetime64[ns], and those past it have none.
  FillNanoseconds(3, FrameRateOf(3.0).decimal, std::nullopt, times.data(), present);
  EXPECT_EQ(times, (std::vector<std::int64_t>(3, kNoTime)));
  FillNanoseconds(kLogSamples, FrameRateOf(1.0 / (2 * 86400)).decimal, 0, late.data(), present);
  EXPECT_EQ(late[1], std::int64_t{2} * 86400 * 1000000000);
  EXPECT_NE(late[53000], kNoTime);
  EXPECT_EQ(late[54000], kNoTime);
  // The last second of datetime64[ns], 2262-04-11 23:47:16.854.
  std::vector<std::int64_t> ends(3);
  FillNanoseconds(3, FrameRateOf(2.0).decimal, StartOf(2262, 4, 11, 23, 47, 16), ends.data(),
                  present);
  EXPECT_EQ(ends[1], StartOf(2262, 4, 11, 23, 47, 16) * 1000000000 + 500000000);
  EXPECT_EQ(ends[2], kNoTime);
}

}  // namespace

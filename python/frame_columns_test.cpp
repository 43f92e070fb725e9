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
  return MakeLog(kLogSamples, [](int j, int v) { return static_cast<std::uint16_t>(j * 24 + v); });
}

TEST(ProductScale, EveryCountIsScaleCounts) {
  for (unsigned count = 0; count <= 65535; ++count) {
    const auto c = static_cast<std::uint16_t>(count);
    ASSERT_EQ(std::bit_cast<std::uint32_t>(ScaleCountByProduct(c)),
              std::bit_cast<std::uint32_t>(ScaleToEngineering(c)))
        << count;
  }
}

TEST(FrameColumns, NamesAreTheCsvHeaders) {
  const std::vector<ChannelPick> picks = {{0, 3}, {0, 10}, {1, 0}, {1, 11}};
  const FrameColumns seven = ChooseFrameColumns(picks, 7);
  EXPECT_EQ(seven.names, (std::vector<std::string>{"module7_ch3", "module7_ch10", "module8_ch0",
                                                   "module8_ch11"}));
  ASSERT_EQ(seven.columns.size(), 4U);
  EXPECT_EQ(seven.columns[2].position, 1);
  EXPECT_EQ(seven.columns[2].module, 8U);
  // The second module of the last id is numbered past 16 bits, as the CSV numbers it.
  EXPECT_EQ(ChooseFrameColumns({{1, 5}}, 65535).names, std::vector<std::string>{"module65536_ch5"});
}

TEST(FrameColumns, ValuesAndCountsOfEveryCount) {
  const std::vector<std::uint8_t> log = Bytes(EveryCountLog());
  const FrameColumns frame = ChooseFrameColumns({{0, 0}, {1, 7}}, 0);
  std::vector<float> values(std::size_t{2} * kLogSamples);
  std::vector<std::uint16_t> counts(std::size_t{2} * kLogSamples);
  FillValueColumns(log.data(), kLogSamples, frame.columns, values.data());
  FillCountColumns(log.data(), kLogSamples, frame.columns, counts.data());
  for (int sample = 0; sample < kLogSamples; ++sample) {
    for (int column = 0; column < 2; ++column) {
      const int valueInSample = column == 0 ? 0 : 19;
      const auto count = static_cast<std::uint16_t>(sample * 24 + valueInSample);
      const std::size_t at = static_cast<std::size_t>(column) * kLogSamples + sample;
      ASSERT_EQ(counts[at], count) << sample;
      ASSERT_EQ(values[at], EngineeringValue(count)) << count;
    }
  }
}

TEST(FrameColumns, RatesAndTimes) {
  EXPECT_EQ(CheckRate(1000.0), "");
  for (const double bad : {0.0, -1.0, 1.0 / 0.0, 0.0 / 0.0, 1e-310}) {
    EXPECT_NE(CheckRate(bad), "") << bad;
  }
  std::vector<double> seconds(3);
  FillSeconds(3, 3.0, seconds.data());
  EXPECT_EQ(seconds, (std::vector<double>{0.0, 1.0 / 3.0, 2.0 / 3.0}));

  std::vector<std::int64_t> times(3);
  ASSERT_TRUE(FillNanoseconds(3, 3.0, 1393756791, times.data()));
  EXPECT_EQ(times, (std::vector<std::int64_t>{1393756791000000000, 1393756791333333333,
                                              1393756791666666666}));
  // 60,000 samples two days apart reach past 2262, the end of datetime64[ns].
  std::vector<std::int64_t> far(kLogSamples, 7);
  EXPECT_FALSE(FillNanoseconds(kLogSamples, 1.0 / (2 * 86400), 0, far.data()));
  EXPECT_EQ(far[1], 7);
  EXPECT_FALSE(FillNanoseconds(1, 1.0, StartSeconds({1600, 3, 1, 0, 0, 0}), far.data()));
  // The ends of datetime64[ns], 1677-09-21 00:12:43.145 and 2262-04-11 23:47:16.854, to the second.
  std::vector<std::int64_t> ends(2);
  const std::int64_t first = StartSeconds({1677, 9, 21, 0, 12, 44});
  ASSERT_TRUE(FillNanoseconds(2, 1.0, first, ends.data()));
  EXPECT_EQ(ends, (std::vector<std::int64_t>{first * 1000000000, (first + 1) * 1000000000}));
  EXPECT_FALSE(FillNanoseconds(1, 1.0, first - 1, ends.data()));
  const std::int64_t last = StartSeconds({2262, 4, 11, 23, 47, 16});
  EXPECT_TRUE(FillNanoseconds(2, 2.0, last, ends.data()));
  EXPECT_EQ(ends[1], last * 1000000000 + 500000000);
  EXPECT_FALSE(FillNanoseconds(2, 1.0, last, ends.data()));
}

}  // namespace

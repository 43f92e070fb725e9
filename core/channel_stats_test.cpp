/*
 * Checks the figures of one channel, those of all channels at once, and the envelope over pixel
 * columns against answers reached by another route: closed forms, sums in long double, the
 * one-channel function, or a sample-by-sample walk. A test describes its signal as counts, the
 * helpers lay them out as the bytes of a log, and the function under test reads them back by
 * position and channel. Many signals sit at the edges of the arithmetic: sums near 64 bits, counts
 * around 4,095, logs shorter than the axis, and no samples.
 */
#include "core/channel_stats.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/exact_text.h"
#include "tests/support/log_fixture.h"

namespace {

// The log's bytes of `samples` samples, `count(j, v)` in value v of sample j.
std::vector<std::uint8_t> Log(int samples, const std::function<std::uint16_t(int, int)>& count) {
  const std::string log = MakeLog(samples, count);
  // Each char converts modulo 256, so a byte of 0x80 or more keeps its bits even where char is
  // signed.
  return {log.begin(), log.end()};
}

// A log whose channel at value 13 (second module, channel 1) holds `counts`; every other value
// holds a count that would spoil any figure read from the wrong place.
std::vector<std::uint8_t> ChannelLog(const std::vector<std::uint16_t>& counts) {
  return Log(static_cast<int>(counts.size()), [&](int j, int v) {
    return v == 13 ? counts[static_cast<std::size_t>(j)] : std::uint16_t{65535};
  });
}

// Position 1 and channel 1 name value 1 x 12 + 1 = 13, the one ChannelLog fills; change the two
// together.
ChannelStats Stats(const std::vector<std::uint16_t>& counts) {
  return ComputeChannelStats(ChannelLog(counts), static_cast<int>(counts.size()), 1, 1);
}

// Expected figures are narrowed to double only at the comparison, so they bring less rounding of
// their own where long double is the wider type.
constexpr long double kScale = 500.0L / 4095.0L;

TEST(ChannelStats, FiguresOfKnownSignals) {
  struct Case {
    const char* name;
    std::vector<std::uint16_t> counts;
    std::uint16_t minCount;
    std::uint16_t maxCount;
    long double mean;  // of the engineering values, from a closed form
    // A negative value marks a case whose deviation is not compared.
    long double std;
    int above;
  };
  std::vector<std::uint16_t> ramp(4096);
  for (std::size_t i = 0; i < ramp.size(); ++i) {
    ramp[i] = static_cast<std::uint16_t>(i);
  }
  std::vector<std::uint16_t> alternating(60000);
  std::vector<std::uint16_t> saturated(60000, 65535);
  std::vector<std::uint16_t> halves(60000);
  // Two equal halves at 0 and h give a mean and a deviation of h / 2 each, in whatever order they
  // come: 250 for counts 0 and 4,095, whose engineering values are 0 and 500.
  for (std::size_t i = 0; i < alternating.size(); ++i) {
    alternating[i] = i % 2 == 0 ? 0 : 4095;
    halves[i] = i < 30000 ? 0 : 65535;
  }
  // 819 is 4,095 / 5, so its engineering value is 500 / 5 = 100. A count of 4,095 still fits 12
  // bits, so the last case has two samples above, not four.
  const Case cases[] = {
      {"constant 819", std::vector<std::uint16_t>(60000, 819), 819, 819, 100.0L, 0.0L, 0},
      // Counts 0-4,095 once each: variance (4096^2 - 1) / 12.
      {"ramp", ramp, 0, 4095, 250.0L, kScale * std::sqrt((4096.0L * 4096.0L - 1.0L) / 12.0L), 0},
      {"alternating 0 and 4095", alternating, 0, 4095, 250.0L, 250.0L, 0},
      // n x sum of squares near 2^64: any narrower sum overflows.
      {"every count 65535", saturated, 65535, 65535, kScale * 65535.0L, 0.0L, 60000},
      {"halves 0 and 65535", halves, 0, 65535, kScale * 65535.0L / 2, kScale * 65535.0L / 2, 30000},
      {"one sample", {4096}, 4096, 4096, kScale * 4096.0L, 0.0L, 1},
      {"just outside 12 bits",
       {4095, 4096, 4095, 10000},
       4095,
       10000,
       kScale * (4095.0L + 4096 + 4095 + 10000) / 4,
       -1.0L,
       2},
  };
  for (const Case& c : cases) {
    const ChannelStats stats = Stats(c.counts);
    EXPECT_EQ(stats.samples, static_cast<int>(c.counts.size())) << c.name;
    EXPECT_EQ(stats.minCount, c.minCount) << c.name;
    EXPECT_EQ(stats.maxCount, c.maxCount) << c.name;
    EXPECT_EQ(stats.min, EngineeringValue(c.minCount)) << c.name;
    EXPECT_EQ(stats.max, EngineeringValue(c.maxCount)) << c.name;
    // EXPECT_DOUBLE_EQ allows 4 units in the last place, room for the expected figure's own
    // rounding; the counts and the float minimum and maximum must match exactly.
    EXPECT_DOUBLE_EQ(stats.mean, static_cast<double>(c.mean)) << c.name;
    if (c.std >= 0) {
      EXPECT_DOUBLE_EQ(stats.std, static_cast<double>(c.std)) << c.name;
    }
    EXPECT_EQ(stats.aboveTwelveBits, c.above) << c.name;
    EXPECT_EQ(stats.constant, c.minCount == c.maxCount) << c.name;
  }
}

TEST(ChannelStats, DeviationOfAnUnevenSignalFromItsDefinition) {
  // Counts whose naive double sums lose digits: large values with a small spread.
  std::vector<std::uint16_t> counts(60000);
  for (int j = 0; j < 60000; ++j) {
    // 7,919 leaves 2 modulo 13, so the counts step 60,000, 60,002, 60,004 and so on, taking all
    // thirteen values up to 60,012 in every 13 samples.
    counts[static_cast<std::size_t>(j)] = static_cast<std::uint16_t>(60000 + (j * 7919 % 13));
  }
  long double mean = 0;
  for (const std::uint16_t c : counts) {
    mean += c;
  }
  mean /= counts.size();
  long double squares = 0;
  // A second pass, because the distances need the finished mean. StatsOf instead subtracts two
  // nearly equal large sums, which loses nothing only because it does so in integers.
  for (const std::uint16_t c : counts) {
    squares += (c - mean) * (c - mean);
  }
  const ChannelStats stats = Stats(counts);
  EXPECT_DOUBLE_EQ(stats.mean, static_cast<double>(kScale * mean));
  EXPECT_DOUBLE_EQ(stats.std, static_cast<double>(kScale * std::sqrt(squares / counts.size())));
}

TEST(ChannelStats, TheOrderOfTheSamplesDoesNotChangeABit) {
  std::vector<std::uint16_t> counts(60000);
  for (int j = 0; j < 60000; ++j) {
    // The unsigned product wraps modulo 2^32 and the shift keeps its upper 16 bits, which scatters
    // the counts: sample 1 gets 40,503.
    counts[static_cast<std::size_t>(j)] = static_cast<std::uint16_t>((j * 2654435761U) >> 16);
  }
  const ChannelStats forward = Stats(counts);
  std::vector<std::uint16_t> reversed(counts.rbegin(), counts.rend());
  const ChannelStats backward = Stats(reversed);
  EXPECT_EQ(forward.mean, backward.mean);
  EXPECT_EQ(forward.std, backward.std);
}

TEST(ChannelStats, CoversOnlyTheSamplesAskedFor) {
  // Past sample 10 the channel changes; a buffer of exactly ten samples must be enough.
  const std::vector<std::uint8_t> log =
      Log(10, [](int j, int v) { return static_cast<std::uint16_t>(v == 0 ? 100 + j : 0); });
  const ChannelStats stats = ComputeChannelStats(log, 10, 0, 0);
  EXPECT_EQ(stats.minCount, 100);
  EXPECT_EQ(stats.maxCount, 109);
  EXPECT_EQ(stats.samples, 10);
  // StatsOf returns a default ChannelStats before it divides by n, so the mean is 0 and not NaN.
  const ChannelStats none = ComputeChannelStats(log, 0, 0, 0);
  EXPECT_EQ(none.samples, 0);
  EXPECT_EQ(none.mean, 0.0);
  EXPECT_TRUE(none.constant);
}

TEST(ChannelStats, AllChannelsAtOnceAreEachChannelsOwn) {
  // Every value a channel of its own: a spread, a constant, counts above 4,095, a short log.
  const auto count = [](int j, int v) {
    // Value 20 runs from 4,000 to 4,299 and passes 4,095 where j % 300 reaches 96.
    return static_cast<std::uint16_t>(v == 5    ? 7
                                      : v == 20 ? 4000 + j % 300
                                                : (j * (v + 3)) % 65536);
  };
  for (const int samples : {kLogSamples, 1000, 1}) {
    const std::vector<std::uint8_t> log = Log(samples, count);
    const std::array<ChannelStats, kValuesPerSample> all = ComputeAllChannelStats(log, samples);
    for (int v = 0; v < kValuesPerSample; ++v) {
      const ChannelStats one = ComputeChannelStats(log, samples, v / 12, v % 12);
      const ChannelStats& mine = all[static_cast<std::size_t>(v)];
      SCOPED_TRACE(std::to_string(samples) + " samples, value " + std::to_string(v));
      EXPECT_EQ(mine.minCount, one.minCount);
      EXPECT_EQ(mine.maxCount, one.maxCount);
      // Both paths end in StatsOf, so equal integer sums must give equal doubles, with no
      // tolerance.
      EXPECT_EQ(mine.mean, one.mean);  // every bit
      EXPECT_EQ(mine.std, one.std);
      EXPECT_EQ(mine.aboveTwelveBits, one.aboveTwelveBits);
      EXPECT_EQ(mine.constant, one.constant);
      EXPECT_EQ(mine.samples, samples);
    }
  }
}

// The envelope, checked against a sample-by-sample walk of the column bounds.
TEST(CountEnvelope, EverySampleUnderExactlyOneColumn) {
  struct Case {
    int samples;
    int axis;
    int columns;
  };
  // {7, 7, 3} splits unevenly into [0, 2), [2, 4) and [4, 7); {5, 5, 12} has more columns than
  // samples, so some stay empty; 1,000 samples on an axis of 60,000 fill columns 0-3 of 240 only.
  const Case cases[] = {
      {60000, 60000, 240}, {60000, 60000, 7}, {7, 7, 3},           {5, 5, 12},
      {1000, 60000, 240},  {1, 60000, 40},    {59999, 60000, 240},
  };
  for (const Case& c : cases) {
    const std::vector<std::uint8_t> log = Log(c.samples, [](int j, int v) {
      // The unsigned factor matters: 59,999 x 40,503 = 2,430,139,497 is past a 32-bit int but
      // below 2^32.
      return static_cast<std::uint16_t>(v == 23 ? (j * 40503U) % 5000 : 0);
    });
    const std::vector<CountRange> ranges = CountEnvelope(log, c.samples, 1, 11, c.axis, c.columns);
    ASSERT_EQ(ranges.size(), static_cast<std::size_t>(c.columns));
    std::vector<CountRange> expected(ranges.size());
    std::vector<bool> seen(ranges.size());
    for (int j = 0; j < c.samples; ++j) {
      // Column x holds sample j when x * axis / columns <= j < (x + 1) * axis / columns.
      std::size_t x = 0;
      // Stops at the first column that ends after sample j, passing over empty ones. For {7, 7, 3}
      // and j = 4 the ends 2 and 4 are passed and 7 is not, so x = 2. The last column ends at the
      // axis, which j never reaches, so x stays in range.
      while (static_cast<long long>(x + 1) * c.axis / c.columns <= j) {
        ++x;
      }
      const auto count = static_cast<std::uint16_t>((j * 40503U) % 5000);
      CountRange& e = expected[x];
      // A fresh range has low = 0, which would win every minimum; `seen` makes the column's first
      // count replace it.
      e.low = seen[x] && e.low < count ? e.low : count;
      e.high = seen[x] && e.high > count ? e.high : count;
      e.last = count;
      e.aboveTwelveBits += count > 4095 ? 1 : 0;
      ++e.samples;
      seen[x] = true;
    }
    int total = 0;
    for (std::size_t x = 0; x < ranges.size(); ++x) {
      const std::string where = std::to_string(c.samples) + "/" + std::to_string(c.columns) +
                                " column " + std::to_string(x);
      EXPECT_EQ(ranges[x].samples, expected[x].samples) << where;
      EXPECT_EQ(ranges[x].low, expected[x].low) << where;
      EXPECT_EQ(ranges[x].high, expected[x].high) << where;
      EXPECT_EQ(ranges[x].last, expected[x].last) << where;
      EXPECT_EQ(ranges[x].aboveTwelveBits, expected[x].aboveTwelveBits) << where;
      total += ranges[x].samples;
    }
    EXPECT_EQ(total, c.samples);
  }
}

TEST(CountEnvelope, ASingleSpikeShowsInItsColumnOnly) {
  // Sample 30,001 falls in column 30,001 / 250 = 120; the other 249 samples there hold 1,000, so
  // the column's low does not move.
  const std::vector<std::uint8_t> log = Log(60000, [](int j, int v) {
    return static_cast<std::uint16_t>(v == 0 && j == 30001 ? 4000 : 1000);
  });
  const std::vector<CountRange> ranges = CountEnvelope(log, 60000, 0, 0, 60000, 240);
  for (std::size_t x = 0; x < ranges.size(); ++x) {
    EXPECT_EQ(ranges[x].high, x == 120 ? 4000 : 1000) << x;
    EXPECT_EQ(ranges[x].low, 1000) << x;
    EXPECT_EQ(ranges[x].samples, 250) << x;
  }
}

}  // namespace

#include "core/channel_stats.h"

#include <cmath>
#include <cstddef>

#include "core/log_layout.h"
#include "core/slots.h"

// n x sum of squares must fit 64 unsigned bits: 60,000^2 x 65,535^2 < 2^64.
static_assert(static_cast<double>(kSampleCount) * kSampleCount * 65535.0 * 65535.0 <
              18446744073709551616.0);

namespace {

// The sums of one channel's counts, as a pass over the samples gathers them.
struct CountSums {
  std::uint64_t sum = 0;
  std::uint64_t sumSquares = 0;
  std::uint16_t low = 0xFFFF;
  std::uint16_t high = 0;
  int above = 0;

  void Add(std::uint16_t count) {
    sum += count;
    sumSquares += std::uint64_t{count} * count;
    low = count < low ? count : low;
    high = count > high ? count : high;
    above += count > kLargestCount ? 1 : 0;
  }
};

ChannelStats StatsOf(const CountSums& sums, int samples) {
  ChannelStats stats;
  if (samples <= 0) {
    return stats;
  }
  const auto n = static_cast<std::uint64_t>(samples);
  stats.samples = samples;
  stats.minCount = sums.low;
  stats.maxCount = sums.high;
  stats.min = ScaleToEngineering(sums.low);
  stats.max = ScaleToEngineering(sums.high);
  stats.aboveTwelveBits = sums.above;
  stats.constant = sums.low == sums.high;
  // The scale is 500 / 4095; 500 x sum and 4095 x n are exact in double, so the quotient is
  // rounded once.
  const double scale = static_cast<double>(kEngineeringHigh - kEngineeringLow);
  const double fullScale = static_cast<double>(kLargestCount) * static_cast<double>(n);
  stats.mean = scale * static_cast<double>(sums.sum) / fullScale;
  // The same quotient for one sample, so that a constant channel's mean is its minimum exactly.
  stats.minExact = scale * static_cast<double>(sums.low) / static_cast<double>(kLargestCount);
  stats.maxExact = scale * static_cast<double>(sums.high) / static_cast<double>(kLargestCount);
  // n^2 x variance of the counts, exactly; Cauchy-Schwarz keeps it from going below zero.
  const std::uint64_t spread = n * sums.sumSquares - sums.sum * sums.sum;
  stats.std = scale * std::sqrt(static_cast<double>(spread)) / fullScale;
  return stats;
}

}  // namespace

ChannelStats ComputeChannelStats(std::span<const std::uint8_t> log, int samples, int position,
                                 int channel) {
  CountSums sums;
  for (int sample = 0; sample < samples; ++sample) {
    sums.Add(CountAt(log.data(), ValueIndex(sample, position, channel)));
  }
  return StatsOf(sums, samples);
}

std::array<ChannelStats, kValuesPerSample> ComputeAllChannelStats(std::span<const std::uint8_t> log,
                                                                  int samples) {
  // One pass over the records, every channel's sums at once in arrays of their own, so that the
  // loop over a record's 24 values is a vector's work: the log is read once, in order. 60,000
  // counts of at most 65,535 sum within 32 bits.
  std::array<std::uint32_t, kValuesPerSample> sum{};
  std::array<std::uint64_t, kValuesPerSample> sumSquares{};
  std::array<std::uint16_t, kValuesPerSample> low{};
  std::array<std::uint16_t, kValuesPerSample> high{};
  std::array<std::uint32_t, kValuesPerSample> above{};
  low.fill(0xFFFF);
  for (int sample = 0; sample < samples; ++sample) {
    const std::uint8_t* record = log.data() + static_cast<std::size_t>(sample) * kSampleBytes;
    for (std::size_t value = 0; value < kValuesPerSample; ++value) {
      const std::uint16_t count = CountAt(record, value);
      sum[value] += count;
      sumSquares[value] += std::uint64_t{count} * count;
      low[value] = count < low[value] ? count : low[value];
      high[value] = count > high[value] ? count : high[value];
      above[value] += count > kLargestCount ? 1U : 0U;
    }
  }
  std::array<ChannelStats, kValuesPerSample> stats{};
  for (std::size_t value = 0; value < stats.size(); ++value) {
    const CountSums sums{sum[value], sumSquares[value], low[value], high[value],
                         static_cast<int>(above[value])};
    stats[value] = StatsOf(sums, samples);
  }
  return stats;
}

std::vector<CountRange> CountEnvelope(std::span<const std::uint8_t> log, int samples, int position,
                                      int channel, int axisSamples, int columns) {
  std::vector<CountRange> ranges(static_cast<std::size_t>(columns));
  for (int x = 0; x < columns; ++x) {
    const auto first = static_cast<int>(std::int64_t{x} * axisSamples / columns);
    const auto end = static_cast<int>(std::int64_t{x + 1} * axisSamples / columns);
    CountRange& range = ranges[static_cast<std::size_t>(x)];
    for (int sample = first; sample < end && sample < samples; ++sample) {
      const std::uint16_t count = CountAt(log.data(), ValueIndex(sample, position, channel));
      if (range.samples == 0 || count < range.low) {
        range.low = count;
      }
      if (range.samples == 0 || count > range.high) {
        range.high = count;
      }
      range.last = count;
      range.aboveTwelveBits += count > kLargestCount ? 1 : 0;
      ++range.samples;
    }
  }
  return ranges;
}

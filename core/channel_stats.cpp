#include "core/channel_stats.h"

#include <cmath>
#include <cstddef>

#include "core/log_layout.h"
#include "core/slots.h"

// n x sum of squares must fit 64 unsigned bits: 60,000^2 x 65,535^2 < 2^64.
static_assert(static_cast<double>(kSampleCount) * kSampleCount * 65535.0 * 65535.0 <
              18446744073709551616.0);

ChannelStats ComputeChannelStats(std::span<const std::uint8_t> log, int samples, int position,
                                 int channel) {
  ChannelStats stats;
  if (samples <= 0) {
    return stats;
  }
  std::uint64_t sum = 0;
  std::uint64_t sumSquares = 0;
  std::uint16_t low = 0xFFFF;
  std::uint16_t high = 0;
  int above = 0;
  for (int sample = 0; sample < samples; ++sample) {
    const std::uint16_t count = CountAt(log.data(), ValueIndex(sample, position, channel));
    sum += count;
    sumSquares += std::uint64_t{count} * count;
    low = count < low ? count : low;
    high = count > high ? count : high;
    above += count > kLargestCount ? 1 : 0;
  }
  const auto n = static_cast<std::uint64_t>(samples);
  stats.samples = samples;
  stats.minCount = low;
  stats.maxCount = high;
  stats.min = ScaleToEngineering(low);
  stats.max = ScaleToEngineering(high);
  stats.aboveTwelveBits = above;
  stats.constant = low == high;
  // The scale is 500 / 4095; 500 x sum and 4095 x n are exact in double, so the quotient is
  // rounded once.
  const double scale = static_cast<double>(kEngineeringHigh - kEngineeringLow);
  const double fullScale = static_cast<double>(kLargestCount) * static_cast<double>(n);
  stats.mean = scale * static_cast<double>(sum) / fullScale;
  // The same quotient for one sample, so that a constant channel's mean is its minimum exactly.
  stats.minExact = scale * static_cast<double>(low) / static_cast<double>(kLargestCount);
  stats.maxExact = scale * static_cast<double>(high) / static_cast<double>(kLargestCount);
  // n^2 x variance of the counts, exactly; Cauchy-Schwarz keeps it from going below zero.
  const std::uint64_t spread = n * sumSquares - sum * sum;
  stats.std = scale * std::sqrt(static_cast<double>(spread)) / fullScale;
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

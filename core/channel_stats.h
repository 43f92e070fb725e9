// Statistics of one channel of a log held in memory, and its minimum/maximum envelope over pixel
// columns, for the reports and plots that show a log before it is converted.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "core/log_layout.h"

struct ChannelStats {
  int samples = 0;             // the samples the figures cover
  std::uint16_t minCount = 0;  // least count
  std::uint16_t maxCount = 0;  // greatest count
  float min = 0.0F;            // engineering value of minCount, the float the files show
  float max = 0.0F;            // engineering value of maxCount
  double minExact = 0.0;       // minCount x 500 / 4095 rounded once to double, as `mean` is
  double maxExact = 0.0;       // maxCount x 500 / 4095 likewise, so minExact <= mean <= maxExact
  double mean = 0.0;           // of the engineering values
  double std = 0.0;            // population standard deviation of the engineering values
  int aboveTwelveBits = 0;     // samples whose count is above 4,095
  bool constant = true;        // every sample holds the same count
};

// Returns the statistics of the channel at `position` (0: the log's first module, 1: its second)
// and `channel` (0-11) over the first `samples` samples of `log`, which holds at least
// samples x kSampleBytes bytes (`samples` at most kSampleCount). Mean and deviation come from exact
// integer sums and one rounding each, so they do not depend on the order of the samples. With no
// samples every figure is 0 and `constant` is true.
ChannelStats ComputeChannelStats(std::span<const std::uint8_t> log, int samples, int position,
                                 int channel);

// Returns the statistics of every channel of the log, as ComputeChannelStats gives them, in the
// log's order (the first module's channels 0-11, then the second's), from one pass over it.
std::array<ChannelStats, kValuesPerSample> ComputeAllChannelStats(std::span<const std::uint8_t> log,
                                                                  int samples);

// The counts under one pixel column.
struct CountRange {
  int samples = 0;  // samples under the column; 0 for a column past the log's end
  std::uint16_t low = 0;
  std::uint16_t high = 0;
  std::uint16_t last = 0;   // the count of the column's last sample
  int aboveTwelveBits = 0;  // samples under the column whose count is above 4,095
};

// Returns `columns` (at least 1) ranges over an axis of `axisSamples` samples: column x covers
// samples [x * axisSamples / columns, (x + 1) * axisSamples / columns), so each sample lies under
// exactly one column. Only the first `samples` samples (at most axisSamples) are in `log`; columns
// beyond them are empty. `axisSamples` equal to `samples` spreads the samples held over all
// columns.
std::vector<CountRange> CountEnvelope(std::span<const std::uint8_t> log, int samples, int position,
                                      int channel, int axisSamples, int columns);

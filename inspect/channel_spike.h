// A single-sample spike: one sample that stands out from everything else a channel holds in a log.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

// The spike's place and count.
struct ChannelSpike {
  int sample = 0;
  std::uint16_t count = 0;
};

// The fewest samples a spike can be told in: with fewer, any one sample stands out.
inline constexpr int kSpikeLeastSamples = 100;
// The least a spike stands out by, in counts: a count or two off is noise, not a spike.
inline constexpr int kSpikeMargin = 8;

// Returns the spike of the channel at `position` (0: the log's first module, 1: its second) and
// `channel` (0-11) over the first `samples` samples of `log`: the one sample that alone holds the
// channel's greatest (or least) count, beyond every other sample by more than a quarter of their
// range and by at least kSpikeMargin counts. None when there is no such sample or the log holds
// fewer than kSpikeLeastSamples samples; when both ends have one, the one further out.
std::optional<ChannelSpike> FindChannelSpike(std::span<const std::uint8_t> log, int samples,
                                             int position, int channel);

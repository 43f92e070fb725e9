#include "inspect/channel_spike.h"

#include "core/log_layout.h"
#include "core/slots.h"

std::optional<ChannelSpike> FindChannelSpike(std::span<const std::uint8_t> log, int samples,
                                             int position, int channel) {
  if (samples < kSpikeLeastSamples) {
    return std::nullopt;
  }
  // The two greatest and two least counts, and where the extremes lie and how often they occur.
  int high = -1;
  int nextHigh = -1;
  int highAt = 0;
  int highTimes = 0;
  int low = 0x10000;
  int nextLow = 0x10000;
  int lowAt = 0;
  int lowTimes = 0;
  for (int sample = 0; sample < samples; ++sample) {
    const int count = CountAt(log.data(), ValueIndex(sample, position, channel));
    if (count > high) {
      nextHigh = high;
      high = count;
      highAt = sample;
      highTimes = 1;
    } else if (count == high) {
      ++highTimes;
    } else if (count > nextHigh) {
      nextHigh = count;
    }
    if (count < low) {
      nextLow = low;
      low = count;
      lowAt = sample;
      lowTimes = 1;
    } else if (count == low) {
      ++lowTimes;
    } else if (count < nextLow) {
      nextLow = count;
    }
  }
  // A lone extreme's rest runs from the other extreme to the next count inward.
  const auto standsOut = [](int gap, int rest) { return gap >= kSpikeMargin && 4 * gap > rest; };
  const int highGap = high - nextHigh;
  const int lowGap = nextLow - low;
  const bool highSpike = highTimes == 1 && standsOut(highGap, nextHigh - low);
  const bool lowSpike = lowTimes == 1 && standsOut(lowGap, high - nextLow);
  if (highSpike && (!lowSpike || highGap >= lowGap)) {
    return ChannelSpike{highAt, static_cast<std::uint16_t>(high)};
  }
  if (lowSpike) {
    return ChannelSpike{lowAt, static_cast<std::uint16_t>(low)};
  }
  return std::nullopt;
}

#include "inspect/channel_spike.h"

#include "core/log_layout.h"
#include "core/slots.h"

namespace {

struct Extreme {
  int value;
  int next;
  int at;
  int times;
};

void Track(Extreme& extreme, int key, int sample) {
  if (key > extreme.value) {
    extreme.next = extreme.value;
    extreme.value = key;
    extreme.at = sample;
    extreme.times = 1;
  } else if (key == extreme.value) {
    ++extreme.times;
  } else if (key > extreme.next) {
    extreme.next = key;
  }
}

}  // namespace

std::optional<ChannelSpike> FindChannelSpike(std::span<const std::uint8_t> log, int samples,
                                             int position, int channel) {
  if (samples < kSpikeLeastSamples) {
    return std::nullopt;
  }
  // The two greatest and two least counts, and where the extremes lie and how often they occur;
  // the least are tracked as the greatest of the negated counts.
  Extreme highs{-1, -1, 0, 0};
  Extreme lows{-0x10000, -0x10000, 0, 0};
  for (int sample = 0; sample < samples; ++sample) {
    const int count = CountAt(log.data(), ValueIndex(sample, position, channel));
    Track(highs, count, sample);
    Track(lows, -count, sample);
  }
  const int high = highs.value;
  const int nextHigh = highs.next;
  const int highAt = highs.at;
  const int highTimes = highs.times;
  const int low = -lows.value;
  const int nextLow = -lows.next;
  const int lowAt = lows.at;
  const int lowTimes = lows.times;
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

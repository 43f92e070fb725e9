/*
 * Runs the spike finder over generated sample logs, first as they come and then with one sample
 * replaced. The clean logs must give no spike in any signal. The altered ones must give the
 * replaced sample's place and count, or nothing where the change is too small, too close to the
 * channel's own range, or in too short a log.
 */
#include "inspect/channel_spike.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tools/sample_signals.h"

namespace {

// `value` numbers the signals across both modules, twelve to each: 14 is position 1, channel 2.
std::optional<ChannelSpike> SpikeIn(const std::string& log, int value) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(log.data());
  const int samples = static_cast<int>(log.size() / kRecordBytes);
  return FindChannelSpike(std::span(bytes, log.size()), samples, value / 12, value % 12);
}

// 100 samples is the shortest log the finder judges at all, so that length tests its lower bound.
TEST(ChannelSpike, NoSignalOfTheSampleLogIsASpikeWhateverItsLengthOrSeed) {
  for (const int samples : {60000, 1000, 100}) {
    for (std::uint64_t seed = 1; seed <= 20; ++seed) {
      const std::string log = SampleLogBytes(samples, seed);
      for (int value = 0; value < kSignalChannels; ++value) {
        EXPECT_FALSE(SpikeIn(log, value))
            << samples << " " << seed << " " << SignalDescription(value);
      }
    }
  }
}

TEST(ChannelSpike, OneSampleBeyondTheChannelsRange) {
  using Kind = SignalFault::Kind;
  struct Case {
    const char* what;
    int samples;
    SignalFault fault;
    std::optional<int> found;  // the spike's sample, none when it cannot be told
  };
  // Samples 0 and 59999 cover both ends of the scan. For 100 on a constant 0 the gap is 100 and
  // the rest 0, so both the margin of 8 and the quarter rule hold.
  const Case cases[] = {
      {"above a small sine", 60000, {Kind::kSpike, 14, 4095, 30000}, 30000},
      {"below a sine around 1,000", 60000, {Kind::kSpike, 8, 0, 123}, 123},
      {"on a constant", 60000, {Kind::kSpike, 6, 4095, 59999}, 59999},
      {"the first sample of a constant 0", 1000, {Kind::kSpike, 18, 100, 0}, 0},
      {"above 12 bits on a ramp", 60000, {Kind::kSpike, 3, 65535, 7}, 7},
      {"a count or two off a constant", 60000, {Kind::kSpike, 6, 820, 5}, std::nullopt},
      {"within the noise's range", 60000, {Kind::kSpike, 5, 4095, 5}, std::nullopt},
      {"not beyond a quarter of a wide sine's range",
       60000,
       {Kind::kSpike, 0, 4095, 5},
       std::nullopt},
      {"in too few samples to tell", 99, {Kind::kSpike, 6, 4095, 3}, std::nullopt},
  };
  for (const Case& c : cases) {
    const std::string log = SampleLogBytes(c.samples, 1, std::span(&c.fault, 1));
    const std::optional<ChannelSpike> spike = SpikeIn(log, c.fault.value);
    ASSERT_EQ(spike.has_value(), c.found.has_value()) << c.what;
    if (spike) {
      EXPECT_EQ(spike->sample, *c.found) << c.what;
      EXPECT_EQ(spike->count, c.fault.count) << c.what;
    }
  }
}

}  // namespace

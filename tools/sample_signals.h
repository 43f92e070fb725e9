// The signals of a made-up sample log: one recognisable waveform per channel, every count in the
// 12-bit range, so that a converted channel can be told apart from the others at a glance.
#pragma once

#include <cstdint>
#include <span>
#include <string>

inline constexpr int kSignalChannels = 24;     // 12 of module id, then 12 of module id + 1
inline constexpr int kFullLogSamples = 60000;  // what the converter reads
inline constexpr int kRecordBytes = 2 * kSignalChannels;
inline constexpr std::uint16_t kMaxCount = 4095;

// Returns the count of value `value` (12 x module position + channel, 0-23) at `sample`. Only
// the noise channels depend on `seed`; every result lies in 0-4,095.
std::uint16_t SignalCount(int value, int sample, std::uint64_t seed);

// Returns a short description of the signal of `value` (0-23), such as "sine, period 1,000".
const char* SignalDescription(int value);

// A fault laid over one channel's signal, as users look for them in a quick look.
struct SignalFault {
  enum class Kind {
    kStuck,  // every sample holds `count` (0: a dead channel)
    kSpike,  // sample `sample` alone holds `count`
    kOver,   // every 1,000th sample from 0 holds `count`, above 4,095
    kLive,   // the sine of period 1,000 of module 0's channel 0: an unused channel in use
  };
  Kind kind = Kind::kStuck;
  int value = 0;  // 12 x module position + channel, 0-23
  std::uint16_t count = 0;
  int sample = 0;
};

inline constexpr int kOverEvery = 1000;

// Returns `samples` records of all 24 signals, each count 16-bit little-endian, nothing else; with
// `faults` laid over their channels in their order, so that a later fault wins a sample.
std::string SampleLogBytes(int samples, std::uint64_t seed,
                           std::span<const SignalFault> faults = {});

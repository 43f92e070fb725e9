// The signals of a made-up sample log: one recognisable waveform per channel, every count in the
// 12-bit range, so that a converted channel can be told apart from the others at a glance.
#pragma once

#include <cstdint>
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

// Returns `samples` records of all 24 signals, each count 16-bit little-endian, nothing else.
std::string SampleLogBytes(int samples, std::uint64_t seed);

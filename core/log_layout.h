// The sample log: 60,000 records of 24 little-endian 16-bit counts, channels 0-11 of the first
// module then channels 0-11 of the second, with nothing before, between or after them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "scaling/engineering_scale.h"

inline constexpr int kSampleCount = 60000;
inline constexpr int kChannelsPerModule = 12;
inline constexpr int kModulesPerLog = 2;
inline constexpr int kValuesPerSample = kModulesPerLog * kChannelsPerModule;
inline constexpr std::uint32_t kSampleBytes = 2 * kValuesPerSample;
inline constexpr std::uint32_t kLogBytes = kSampleCount * kSampleBytes;  // 2,880,000

// Returns the whole samples that `bytes` bytes of a log hold, at most kSampleCount.
inline constexpr int SamplesInLog(std::uint64_t bytes) {
  const std::uint64_t whole = bytes / kSampleBytes;
  return whole < kSampleCount ? static_cast<int>(whole) : kSampleCount;
}

// A channel of a log: its module's position in each sample (0: first, 1: second) and 0-11.
struct ChannelPick {
  int position = 0;
  int channel = 0;
};

// Returns the index of a count within the whole log: 24 x sample + 12 x module position + channel.
inline constexpr std::size_t ValueIndex(int sample, int position, int channel) {
  return static_cast<std::size_t>(sample) * kValuesPerSample +
         static_cast<std::size_t>(position) * kChannelsPerModule +
         static_cast<std::size_t>(channel);
}

// Returns the count at `valueIndex` of `log`, whatever the host's byte order.
inline std::uint16_t CountAt(const std::uint8_t* log, std::size_t valueIndex) {
  const std::uint8_t* bytes = log + 2 * valueIndex;
  return static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
}

// Returns the position (0 or 1) within each sample of the module numbered `module` in a log whose
// first module is `id`, or -1 when the log has no such module. The second module's number is
// id + 1 unwrapped, so a log of id 65,535 has only its first module to a 16-bit number.
inline int ModulePosition(std::uint16_t id, std::uint16_t module) {
  if (module == id) {
    return 0;
  }
  if (static_cast<std::uint32_t>(module) == static_cast<std::uint32_t>(id) + 1) {
    return 1;
  }
  return -1;
}

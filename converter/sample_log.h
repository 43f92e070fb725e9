// The sample log: 60,000 records of 24 little-endian 16-bit counts, channels 0-11 of module `id`
// then channels 0-11 of module `id` + 1, with nothing before, between or after them. Its name,
// "vemo%02d_%04d%02d%02d%02d%02d%02d.txt", carries `id` and the time the log began.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "file_access.h"
#include "tez_char.h"

inline constexpr int kSampleCount = 60000;
inline constexpr int kChannelsPerModule = 12;
inline constexpr int kValuesPerSample = 2 * kChannelsPerModule;
inline constexpr std::uint32_t kSampleBytes = 2 * kValuesPerSample;
inline constexpr std::uint32_t kLogBytes = kSampleCount * kSampleBytes;  // 2,880,000
inline constexpr std::uint32_t kLogBlockBytes = 1200 * kSampleBytes;     // 57,600
inline constexpr std::uint32_t kLogBlocks = kLogBytes / kLogBlockBytes;  // 50

inline constexpr std::string_view kReadErrorText = "TezFile_ReadBinary error!";

// The whole log once ReadSampleLog has run: kLogBytes bytes, zero where the log held nothing.
extern std::uint8_t* samples;

// Returns the module number that a name of the log's pattern begins with: "vemo" and then a
// signed decimal of at most two characters, sign included, held in 16 bits ("vemo7_..." gives 7,
// "vemo123_..." 12, "vemo-5_..." 65,531). Returns `unmatched` when the name does not begin so.
std::uint16_t LogIdFromName(const TezString& name, std::uint16_t unmatched = 0);

// Allocates `samples` zeroed and fills it from the open log in blocks of kLogBlockBytes. The
// first block that comes back short prints kReadErrorText and ends the reading; what was read
// stays. Closes the log, whether the reading was complete or not, and returns true. Returns false,
// with the log still open and nothing printed, when `samples` cannot be allocated.
bool ReadSampleLog(TezFileHandle log);

// Frees `samples`; it is null afterwards.
void ReleaseSampleLog();

// Returns the count at `valueIndex` (24 x sample + 12 x module position + channel) of `log`.
inline std::uint16_t CountAt(const std::uint8_t* log, std::size_t valueIndex) {
  const std::uint8_t* bytes = log + 2 * valueIndex;
  return static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
}

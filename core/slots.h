// The slot texts of a converted channel: engineering values in slots of 7 bytes, raw counts in
// slots of 5. A reader finds value n at byte 7n (5n); a text longer than its slot runs into the
// next one, whose text then overwrites the end of it. The writers keep their place in a SlotState
// of the caller's, so that any number of conversions can run at once.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <span>

#include "core/log_layout.h"
#include "core/two_decimals.h"

// Room for all 24 values of every sample, though one channel fills only the first 60,000 slots.
inline constexpr std::uint32_t kEngSlotBytes = 7;
inline constexpr std::uint32_t kRawSlotBytes = 5;
inline constexpr std::uint32_t kEngTextBytes = kSampleCount * kValuesPerSample * kEngSlotBytes;
inline constexpr std::uint32_t kRawTextBytes = kSampleCount * kValuesPerSample * kRawSlotBytes;

struct SlotState {
  std::int32_t engOffset = 0;  // where the slot being written starts in the engineering text
  std::int32_t rawOffset = 0;  // where the slot being written starts in the raw text
  float lastEng = 0.0F;        // the value WriteEngSlot wrote last
};

// The general paths of the writers below, for texts that do not fit the fast ones.
void PutEngText(float value, std::span<char> buffer, std::int32_t offset);
void PutRawText(std::uint16_t count, std::span<char> buffer, std::int32_t offset);

// The raw texts of counts 0-9,999 with their line end and zero, "   7\n" for 7, each in the low
// six bytes of a word.
extern const std::array<std::uint64_t, 10000> kRawTextWords;

// Returns the bytes of `buffer` from `offset` on, none when `offset` lies outside it.
inline std::size_t RoomAt(std::span<char> buffer, std::int32_t offset) {
  if (offset < 0 || static_cast<std::size_t>(offset) >= buffer.size()) {
    return 0;
  }
  return buffer.size() - static_cast<std::size_t>(offset);
}

// Writes "%.2f\n" of `value` and a terminating zero into slot `k` of `buffer`: for k > 0 the slot
// starts 7 bytes after the previous one, or 8 when the previous value was negative or not a
// number. Nothing is written outside `buffer`; a text that reaches its end is cut there.
inline void WriteEngSlot(SlotState& state, float value, std::span<char> buffer, std::int32_t k) {
  if (k != 0) {
    // A negative value, or one that is not a number, took one byte more for its sign.
    state.engOffset += state.lastEng >= 0.0F ? 7 : 8;
  }
  state.lastEng = value;
  if (RoomAt(buffer, state.engOffset) < 8 ||
      FormatSmallTwoDecimalsLine(value, buffer.data() + state.engOffset) == 0) {
    PutEngText(value, buffer, state.engOffset);
  }
}

// Writes "%4d\n" of `count` and a terminating zero into slot `k` of `buffer`, 5 bytes after the
// previous slot for k > 0. Nothing is written outside `buffer`.
inline void WriteRawSlot(SlotState& state, std::uint16_t count, std::span<char> buffer,
                         std::int32_t k) {
  if (k != 0) {
    state.rawOffset += static_cast<std::int32_t>(kRawSlotBytes);
  }
  if (count >= 10000 || RoomAt(buffer, state.rawOffset) < 6) {
    PutRawText(count, buffer, state.rawOffset);
    return;
  }
  StoreLowBytes<6>(buffer.data() + state.rawOffset, kRawTextWords[count]);
}

// What one conversion into slots reads: a whole log (kLogBytes, zero where it held nothing), the
// position of the converted module (-1: none, and then nothing is converted) and the channel.
struct SlotSource {
  const std::uint8_t* log = nullptr;
  int position = -1;
  int channel = 0;
};

// Converts every sample of `source` into the slots of `eng` and `raw` (kEngTextBytes and
// kRawTextBytes, zero-filled by the caller), starting `state` afresh. Calls `onSample(sample)`
// before each sample, converted or not.
template <typename OnSample>
inline void ConvertToSlots(const SlotSource& source, SlotState& state, std::span<char> eng,
                           std::span<char> raw, OnSample&& onSample) {
  // Worked on in locals, so that a call in `onSample` does not make them go through memory.
  SlotState slots;
  const std::uint8_t* const log = source.log;
  const int position = source.position;
  const int channel = source.channel;
  std::int32_t k = 0;
  for (int sample = 0; sample < kSampleCount; ++sample) {
    onSample(sample);
    if (position < 0) {
      continue;
    }
    const std::uint16_t count = CountAt(log, ValueIndex(sample, position, channel));
    WriteEngSlot(slots, ScaleToEngineering(count), eng, k);
    WriteRawSlot(slots, count, raw, k);
    ++k;
  }
  state = slots;
}

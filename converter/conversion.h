// The conversion of one channel into two texts held in memory: engineering values in slots of 7
// bytes of `engText` and raw counts in slots of 5 bytes of `rawText`. A reader of the files finds
// value n at byte 7n (5n); a text longer than its slot runs into the next one, whose text then
// overwrites the end of it.
#pragma once

#include <cstdint>
#include <span>

#include "run_parameters.h"
#include "sample_log.h"

// Room for all 24 values of every sample, though one channel fills only the first 60,000 slots.
inline constexpr std::uint32_t kEngSlotBytes = 7;
inline constexpr std::uint32_t kRawSlotBytes = 5;
inline constexpr std::uint32_t kEngTextBytes = kSampleCount * kValuesPerSample * kEngSlotBytes;
inline constexpr std::uint32_t kRawTextBytes = kSampleCount * kValuesPerSample * kRawSlotBytes;

// The two text buffers, zero-filled when prepared, and the slot state of their writers.
extern char* engText;
extern char* rawText;
extern std::int32_t engOffset;  // where the slot being written starts in engText
extern std::int32_t rawOffset;  // where the slot being written starts in rawText
extern float lastEng;           // the value FormatEngSlot wrote last

// Allocates engText and rawText zero-filled. Returns false when either cannot be had.
bool PrepareTextBuffers();

// Frees engText and rawText; they are null afterwards.
void ReleaseTextBuffers();

// Sets the slot state to the start of a conversion: both offsets 0, lastEng 0.0.
void ResetSlots();

// Writes "%.2f\n" of `value` and a terminating zero into slot `k` of `buffer`: for k > 0 the slot
// starts 7 bytes after the previous one, or 8 when the previous value was negative or not a
// number. Nothing is written outside `buffer`; a text that reaches its end is cut there.
void FormatEngSlot(float value, std::span<char> buffer, std::int32_t k);

// Writes "%4d\n" of `count` and a terminating zero into slot `k` of `buffer`, 5 bytes after the
// previous slot for k > 0. Nothing is written outside `buffer`.
void FormatRawSlot(std::uint16_t count, std::span<char> buffer, std::int32_t k);

// Converts channel `run.channel` of module `run.module` = `run.id` + `run.selection` (16 bits) of
// every sample of `samples` into engText and rawText, printing one progress line per sample. A
// module that is neither `id` nor `id` + 1 (not wrapped) converts nothing, leaving both all zero.
// Needs ReadSampleLog and PrepareTextBuffers to have succeeded, and a channel below 12.
void ConvertChannel(RunParameters& run);

// Converts as ConvertChannel does but prints nothing, so that the conversion's own cost can be
// measured apart from the console's.
void ConvertChannelSilently(RunParameters& run);

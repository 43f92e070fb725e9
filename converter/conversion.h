// The dialogue run's conversion of its one channel into engText and rawText.
#pragma once

#include <cstdint>
#include <span>

#include "run_parameters.h"

// Allocates engText and rawText zero-filled. Returns false when either cannot be had.
bool PrepareTextBuffers();

// Frees engText and rawText; they are null afterwards.
void ReleaseTextBuffers();

// The run's slot writers, on its own slot state (see WriteEngSlot and WriteRawSlot).
void FormatEngSlot(float value, std::span<char> buffer, std::int32_t k);
void FormatRawSlot(std::uint16_t count, std::span<char> buffer, std::int32_t k);

// Converts channel `run.channel` of module `run.module` = `run.id` + `run.selection` (16 bits) of
// every sample of `samples` into engText and rawText, printing one progress line per sample. A
// module that is neither `id` nor `id` + 1 (not wrapped) converts nothing, leaving both all zero.
// Needs ReadSampleLog and PrepareTextBuffers to have succeeded, and a channel below 12.
void ConvertChannel(RunParameters& run);

// Converts as ConvertChannel does but prints nothing, so that the conversion's own cost can be
// measured apart from the console's.
void ConvertChannelSilently(RunParameters& run);

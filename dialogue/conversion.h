// The dialogue run's conversion of its one channel into engText and rawText.
#pragma once

#include "dialogue/run_parameters.h"

// Allocates engText and rawText zero-filled. Returns false when either cannot be had.
bool PrepareTextBuffers();

// Frees engText and rawText; they are null afterwards.
void ReleaseTextBuffers();

// Converts channel `run.channel` of module `run.module` = `run.id` + `run.selection` (16 bits) of
// every sample of `samples` into engText and rawText, printing one progress line per sample. A
// module that is neither `id` nor `id` + 1 (not wrapped) converts nothing, leaving both all zero.
// Needs ReadSampleLog and PrepareTextBuffers to have succeeded, and a channel below 12.
void ConvertChannel(RunParameters& run);

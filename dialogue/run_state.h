// The dialogue run's own state: one log, one channel, once per program, so it lives here as the
// run's single instance. The only other state the run keeps is the Windows console's input
// (console_win32.cpp), one struct that the console functions keep to themselves; everything else
// takes its state as arguments.
#pragma once

#include <cstdint>

#include "core/slots.h"
#include "dialogue/progress_line.h"

// The whole log once ReadSampleLog has run: kLogBytes bytes, zero where the log held nothing.
extern std::uint8_t* samples;

// The two text buffers of kEngTextBytes and kRawTextBytes, zero-filled when prepared.
extern char* engText;
extern char* rawText;

// Where the slot writers stand in engText and rawText: `engOffset`, `rawOffset`, `lastEng`.
extern SlotState slotState;

// The progress line last printed.
extern ProgressText progressText;

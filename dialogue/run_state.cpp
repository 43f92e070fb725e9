/*
 * Defines the run's globals; `samples` starts null, so ReadSampleLog's first release frees
 * nothing.
 */
#include "dialogue/run_state.h"

std::uint8_t* samples = nullptr;
char* engText = nullptr;
char* rawText = nullptr;
SlotState slotState;
ProgressText progressText;

#include "dialogue/conversion.h"

#include <cstdlib>

#include "core/slots.h"
#include "dialogue/console.h"
#include "dialogue/run_state.h"

bool PrepareTextBuffers() {
  ReleaseTextBuffers();
  engText = static_cast<char*>(std::calloc(kEngTextBytes, 1));
  rawText = static_cast<char*>(std::calloc(kRawTextBytes, 1));
  return engText != nullptr && rawText != nullptr;
}

void ReleaseTextBuffers() {
  std::free(engText);
  std::free(rawText);
  engText = nullptr;
  rawText = nullptr;
}

namespace {

SlotSource RunSource(RunParameters& run) {
  run.module = static_cast<std::uint16_t>(run.id + run.selection);
  return SlotSource{samples, ModulePosition(run.id, run.module), run.channel};
}

}  // namespace

void ConvertChannel(RunParameters& run) {
  ConvertToSlots(RunSource(run), slotState, {engText, kEngTextBytes}, {rawText, kRawTextBytes},
                 [](int sample) { ConsoleWrite(ProgressLine(progressText, sample)); });
}

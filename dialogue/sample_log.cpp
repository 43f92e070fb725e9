#include "dialogue/sample_log.h"

#include <cstdlib>

#include "dialogue/log_read.h"
#include "dialogue/run_state.h"

SampleLogRead ReadSampleLog(TezFileHandle log) {
  ReleaseSampleLog();
  // Zeroed pages come from the system as they are touched; a short log leaves the rest zero.
  samples = static_cast<std::uint8_t*>(std::calloc(kLogBytes, 1));
  if (samples == nullptr) {
    return SampleLogRead::kNoMemory;
  }
  const LogRead read = ReadLogBlocks(log, {samples, kLogBytes});
  // Nothing was written to the log, so its close has nothing to report.
  static_cast<void>(TezFile_Close(log));
  return read.whole ? SampleLogRead::kWhole : SampleLogRead::kShort;
}

void ReleaseSampleLog() {
  std::free(samples);
  samples = nullptr;
}

#include "dialogue/output_files.h"

#include "core/slot_file_name.h"
#include "dialogue/run_state.h"
#include "file_access/file_access.h"

TextFileWrite WriteTextFile(const TezString& name, const char* text, std::uint32_t size,
                            std::uint32_t blockBytes) {
  TezFileHandle file = TezFile_Open(name.c_str(), 0, 1);
  if (file == nullptr) {
    return TextFileWrite::kNotCreated;
  }
  bool failed = false;
  for (std::uint32_t offset = 0; offset < size && !failed; offset += blockBytes) {
    failed = TezFile_WriteString(file, static_cast<std::int32_t>(offset), text + offset,
                                 blockBytes) < blockBytes;
  }
  // A close that fails counts as a failed write too.
  failed = TezFile_Close(file) != 0 || failed;
  return failed ? TextFileWrite::kShort : TextFileWrite::kWhole;
}

TextFileWrite WriteEngFile(const RunParameters& run) {
  return WriteTextFile(SlotFileName("eng", run.id, run.channel, run.logName), engText,
                       kEngTextBytes, kEngBlockBytes);
}

TextFileWrite WriteRawFile(const RunParameters& run) {
  return WriteTextFile(SlotFileName("raw", run.id, run.channel, run.logName), rawText,
                       kRawTextBytes, kRawBlockBytes);
}

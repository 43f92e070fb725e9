// STAND-IN, to be deleted with checked_log.h beside it once the batch runner's lands.
#include "checked_log.h"

#include <cstring>
#include <span>

#include "grouped_decimal.h"
#include "log_layout.h"

// Checks the size twice: as the file is opened, and again by the bytes actually read, since the
// file may change in between.
bool ReadCheckedLog(const TezString& path, bool partial, std::vector<std::uint8_t>& buffer,
                    CheckedLog& log, LogRefusal& refusal) {
  refusal = {};
  LogFile file;
  if (!OpenLogFile(path, file, refusal.reason)) {
    return false;
  }
  const std::string sizeText = GroupedDecimal(file.size) + " bytes";
  if (file.size != kLogBytes && !partial) {
    CloseLogFile(file);
    refusal.reason = "its size is " + sizeText + ", not 2,880,000";
    refusal.partialWouldRead = true;
    return false;
  }
  std::size_t bytes = 0;
  const bool read = ReadLogFile(file, std::span(buffer).first(kLogBytes), bytes, refusal.reason);
  CloseLogFile(file);
  if (!read) {
    return false;
  }
  if (bytes != kLogBytes && !partial) {
    refusal.reason = "it changed while read, to " + GroupedDecimal(bytes) + " bytes";
    return false;
  }
  // Rounds down to whole samples: 100 bytes give 2 samples of 48, and the last 4 bytes count for
  // none.
  const int samples = static_cast<int>(bytes / kSampleBytes);
  if (samples == 0) {
    refusal.reason = "its size is " + sizeText + ", less than one sample (48 bytes)";
    return false;
  }
  // Clears what an earlier, longer log may have left in a reused buffer.
  std::memset(buffer.data() + bytes, 0, buffer.size() - bytes);
  log.bytes = file.size;
  log.samples = samples;
  // Both sizes must match, so a log that shrank while being read is not complete.
  log.complete = file.size == kLogBytes && bytes == kLogBytes;
  log.identity = file.identity;
  return true;
}

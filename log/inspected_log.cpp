#include "log/inspected_log.h"

#include "core/log_layout.h"
#include "text/grouped_decimal.h"
#include "text/message_text.h"

bool ReadInspectedLog(const TezString& path, std::span<std::uint8_t> into, InspectedLog& log,
                      std::string& reason) {
  LogFile file;
  if (!OpenLogFile(path, file, reason)) {
    return false;
  }
  std::size_t bytes = 0;
  const bool read = ReadLogFile(file, into, bytes, reason);
  CloseLogFile(file);
  if (!read) {
    return false;
  }
  // A file of /proc or /sys tells a size (0, a page) other than what it reads: its size is what it
  // reads when that size fits.
  log.bytes = file.size <= into.size() ? bytes : file.size;
  log.identity = file.identity;
  log.samples = SamplesInLog(bytes);
  log.complete = file.size == kLogBytes && bytes == kLogBytes;
  if (log.samples == 0) {
    reason = "its size is " + ByteCount(bytes) + ", less than one sample (48 bytes)";
    return false;
  }
  return true;
}

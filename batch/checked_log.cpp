/*
 * Reads one log into the caller's buffer and checks its size twice, once as found on opening and
 * again by the bytes read, since the file can change in between. `log` is filled in only on
 * success; otherwise `refusal` tells why.
 */
#include "checked_log.h"

#include <cstring>
#include <span>

#include "grouped_decimal.h"
#include "log_layout.h"

bool ReadCheckedLog(const TezString& path, bool partial, std::vector<std::uint8_t>& buffer,
                    CheckedLog& log, LogRefusal& refusal) {
  refusal = LogRefusal{};
  LogFile file;
  if (!OpenLogFile(path, file, refusal.reason)) {
    return false;
  }
  const std::string sizeText = ByteCount(file.size);
  if (file.size != kLogBytes && !partial) {
    CloseLogFile(file);
    refusal.reason = "its size is " + sizeText + ", not 2,880,000";
    // A log of less than a sample is refused with --partial too.
    refusal.partialWouldRead = file.size >= kSampleBytes;
    return false;
  }
  std::size_t bytes = 0;
  // The buffer must already hold at least kLogBytes, as `first` requires. With `partial`, a longer
  // file gets this far too, but the span bounds what is read.
  const bool read =
      ReadLogFile(file, std::span<std::uint8_t>(buffer).first(kLogBytes), bytes, refusal.reason);
  CloseLogFile(file);
  if (!read) {
    return false;
  }
  if (bytes != kLogBytes && !partial) {
    refusal.reason = "it changed while read, to " + ByteCount(bytes);
    return false;
  }
  // The division drops an incomplete last sample: 100 bytes make 2 samples of 48, while
  // `log.bytes` stays 100.
  const int samples = static_cast<int>(bytes / kSampleBytes);
  if (samples == 0) {
    refusal.reason = "its size is " + sizeText + ", less than one sample (48 bytes)";
    return false;
  }
  // A short log's missing samples count as zero, as in the dialogue run.
  std::memset(buffer.data() + bytes, 0, buffer.size() - bytes);
  log.bytes = bytes;
  log.samples = samples;
  log.complete = bytes == kLogBytes;
  log.identity = file.identity;
  return true;
}

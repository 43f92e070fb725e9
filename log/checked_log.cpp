#include "log/checked_log.h"

#include <cstring>
#include <span>

#include "core/log_layout.h"
#include "text/grouped_decimal.h"

bool ReadCheckedLog(const TezString& path, bool partial, std::vector<std::uint8_t>& buffer,
                    CheckedLog& log, LogRefusal& refusal) {
  refusal = LogRefusal{};
  LogFile file;
  if (!OpenLogFile(path, file, refusal.reason)) {
    return false;
  }
  const std::span<std::uint8_t> into = std::span<std::uint8_t>(buffer).first(kLogBytes);
  std::size_t bytes = 0;
  // A file of /proc and the like has a size of 0 and yet bytes to read: its size is what it
  // reads, so that its refusal and --partial's conversion tell the same size.
  const bool readFirst = file.size == 0;
  if (readFirst && !ReadLogFile(file, into, bytes, refusal.reason)) {
    CloseLogFile(file);
    return false;
  }
  const std::uint64_t size = readFirst ? bytes : file.size;
  const std::string sizeText = ByteCount(size);
  if (size != kLogBytes && !partial) {
    CloseLogFile(file);
    refusal.reason = "its size is " + sizeText + ", not 2,880,000";
    // A log of less than a sample is refused with --partial too.
    refusal.partialWouldRead = size >= kSampleBytes;
    return false;
  }
  const bool read = readFirst || ReadLogFile(file, into, bytes, refusal.reason);
  CloseLogFile(file);
  if (!read) {
    return false;
  }
  if (bytes != kLogBytes && !partial) {
    refusal.reason = "it changed while read, to " + ByteCount(bytes);
    return false;
  }
  const int samples = static_cast<int>(bytes / kSampleBytes);
  if (samples == 0) {
    refusal.reason = "its size is " + sizeText + ", less than one sample (48 bytes)";
    return false;
  }
  // A short log's missing samples count as zero, as in the dialogue run.
  std::memset(buffer.data() + bytes, 0, buffer.size() - bytes);
  log.bytes = bytes;
  log.samples = samples;
  // A longer log converted with --partial reads as many bytes as a whole one and is not one.
  log.complete = bytes == kLogBytes && size == kLogBytes;
  log.identity = file.identity;
  return true;
}

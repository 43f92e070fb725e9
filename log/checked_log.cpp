#include "log/checked_log.h"

#include <algorithm>
#include <cstring>
#include <span>

#include "core/log_layout.h"
#include "text/grouped_decimal.h"

namespace {

// Refuses a log of `size` bytes that convert would not take before reading it.
bool SizeRefused(std::uint64_t size, bool partial, LogRefusal& refusal) {
  if (size == kLogBytes || partial) {
    return false;
  }
  refusal.reason = "its size is " + ByteCount(size) + ", not 2,880,000";
  // A log of less than a sample is refused with --partial too.
  refusal.partialWouldRead = size >= kSampleBytes;
  return true;
}

std::string LessThanASample(std::uint64_t size) {
  return "its size is " + ByteCount(size) + ", less than one sample (48 bytes)";
}

}  // namespace

bool ReadCheckedLog(const TezString& path, bool partial, std::vector<std::uint8_t>& buffer,
                    CheckedLog& log, LogRefusal& refusal) {
  refusal = LogRefusal{};
  LogFile file;
  if (!OpenLogFile(path, file, refusal.reason)) {
    return false;
  }
  const std::span<std::uint8_t> into = std::span<std::uint8_t>(buffer).first(kLogBytes);
  std::size_t bytes = 0;
  // A file of /proc or /sys tells a size (0, a page) other than what it reads: a file that fits
  // is read first and its size is what it reads, so that its refusal and --partial's conversion
  // tell the same size. A log's own size read short is told as a change below.
  const bool readFirst = file.size <= kLogBytes;
  if (readFirst && !ReadLogFile(file, into, bytes, refusal.reason)) {
    CloseLogFile(file);
    return false;
  }
  const std::uint64_t size = readFirst && file.size != kLogBytes ? bytes : file.size;
  // One that fills a whole log may read on without end (/proc/self/pagemap): never complete.
  const bool readsOn = readFirst && file.size != kLogBytes && bytes == kLogBytes;
  if (readsOn && !partial) {
    CloseLogFile(file);
    refusal.reason =
        "its size is told as " + ByteCount(file.size) + " but it reads 2,880,000 bytes or more";
    refusal.partialWouldRead = true;
    return false;
  }
  if (SizeRefused(size, partial, refusal)) {
    CloseLogFile(file);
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
  const int samples = SamplesInLog(bytes);
  if (samples == 0) {
    refusal.reason = LessThanASample(bytes);
    return false;
  }
  // A short log's missing samples count as zero, as in the dialogue run.
  std::memset(buffer.data() + bytes, 0, buffer.size() - bytes);
  log.bytes = bytes;
  log.samples = samples;
  log.complete = bytes == kLogBytes && size == kLogBytes && !readsOn;
  log.identity = file.identity;
  log.openedSize = size;
  log.modified = file.modified;
  return true;
}

bool CheckLogBytes(std::span<const std::uint8_t> bytes, std::uint64_t size, bool partial,
                   std::vector<std::uint8_t>& buffer, CheckedLog& log, LogRefusal& refusal) {
  refusal = LogRefusal{};
  if (SizeRefused(size, partial, refusal)) {
    return false;
  }
  const std::size_t held =
      std::min({bytes.size(), static_cast<std::size_t>(size), std::size_t{kLogBytes}});
  const int samples = SamplesInLog(held);
  if (samples == 0) {
    refusal.reason = LessThanASample(size);
    return false;
  }
  std::memcpy(buffer.data(), bytes.data(), held);
  std::memset(buffer.data() + held, 0, buffer.size() - held);
  log.bytes = held;
  log.samples = samples;
  log.complete = held == kLogBytes && size == kLogBytes;
  log.identity = FileIdentity{};
  return true;
}

// A log read as convert reads it: exactly 2,880,000 bytes, or with --partial its whole samples
// of any size from one sample up, the missing samples counting as zero as in the dialogue run. A
// file whose size the system gives as 0 (one of /proc) is taken at the bytes it reads.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/log_file.h"
#include "text/tez_char.h"

struct CheckedLog {
  std::uint64_t bytes = 0;  // the log's size as read
  int samples = 0;          // whole samples
  bool complete = false;    // exactly 2,880,000 bytes, told and read
  FileIdentity identity;
  // The file as it was opened, before it was read: a log that changes while read differs from
  // these afterwards.
  std::uint64_t openedSize = 0;
  std::int64_t modified = 0;  // ns since 1970 (UTC)
};

struct LogRefusal {
  std::string reason;             // as convert prints it after "tezconv: <path>: ", with no hint
  bool partialWouldRead = false;  // --partial would convert it: convert adds its hint
};

// Reads the log at `path` into `buffer` (at least kLogBytes long; zero past the log) with
// convert's checks. Returns false with the refusal.
bool ReadCheckedLog(const TezString& path, bool partial, std::vector<std::uint8_t>& buffer,
                    CheckedLog& log, LogRefusal& refusal);

// Takes the log of `size` bytes whose first bytes, up to a full log's, are `bytes` (a file's
// content, from memory) into `buffer` (at least kLogBytes long; zero past the log) with the same
// checks and reasons as ReadCheckedLog. Returns false with the refusal.
bool CheckLogBytes(std::span<const std::uint8_t> bytes, std::uint64_t size, bool partial,
                   std::vector<std::uint8_t>& buffer, CheckedLog& log, LogRefusal& refusal);

// A log read as convert reads it: exactly 2,880,000 bytes, or with --partial its whole samples
// of any size from one sample up, the missing samples counting as zero as in the dialogue run. A
// file whose size the system gives as 0 (one of /proc) is taken at the bytes it reads.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/log_file.h"
#include "text/tez_char.h"

struct CheckedLog {
  std::uint64_t bytes = 0;  // the log's size as read
  int samples = 0;          // whole samples
  bool complete = false;    // exactly 2,880,000 bytes, as read and as the file's size
  FileIdentity identity;
};

struct LogRefusal {
  std::string reason;             // as convert prints it after "tezconv: <path>: ", with no hint
  bool partialWouldRead = false;  // --partial would convert it: convert adds its hint
};

// Reads the log at `path` into `buffer` (at least kLogBytes long; zero past the log) with
// convert's checks. Returns false with the refusal.
bool ReadCheckedLog(const TezString& path, bool partial, std::vector<std::uint8_t>& buffer,
                    CheckedLog& log, LogRefusal& refusal);

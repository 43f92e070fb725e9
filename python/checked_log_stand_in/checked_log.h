// STAND-IN, to be deleted: the batch runner brings batch/checked_log.h with this very interface,
// and the module then links that one. Until then this copies convert's checks and texts.
//
// A log read as convert reads it: the same checks of its size, the same reasons.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "log_file.h"
#include "tez_char.h"

struct CheckedLog {
  std::uint64_t bytes = 0;  // the log's size as read
  int samples = 0;          // whole samples
  bool complete = false;    // exactly 2,880,000 bytes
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

// A log as info and plot read it: any size is taken, and its whole samples, up to a full log's,
// are what they show.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "platform/log_file.h"
#include "text/tez_char.h"

struct InspectedLog {
  std::uint64_t bytes = 0;  // the bytes read, or the file's size when it is larger than a log
  int samples = 0;          // whole samples read, 1 to kSampleCount
  // A log's size told and read: never for a file that tells another size (/proc/self/pagemap).
  bool complete = false;
  FileIdentity identity;  // which file it is
};

// Reads the log at `path` into `into` (kLogBytes) without ever blocking on it. Returns false with
// the reason when it cannot be opened or read (missing, not a regular file, unreadable) or holds
// no whole sample.
bool ReadInspectedLog(const TezString& path, std::span<std::uint8_t> into, InspectedLog& log,
                      std::string& reason);

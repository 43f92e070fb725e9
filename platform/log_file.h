// A log opened for reading without ever waiting: read-only (a read-only log converts), and a FIFO
// or device is refused before anything is read from it, so that none can block the call.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "text/tez_char.h"

// Which file a name leads to, so that two names of one file count as one.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t file = 0;
  bool operator==(const FileIdentity&) const = default;
};

struct LogFile {
  std::intptr_t handle = -1;  // the platform's descriptor or handle, -1 when not open
  std::uint64_t size = 0;     // in bytes when opened
  std::int64_t modified = 0;  // its modification time when opened, ns since 1970 (UTC)
  FileIdentity identity;
};

// Opens the regular file `path` for reading and tells its size and identity. Returns false with a
// reason ("not a regular file", or the system's) and nothing left open.
bool OpenLogFile(const TezString& path, LogFile& log, std::string& reason);

// Reads from the start of `log` into `into` until it is full or the file ends; `bytes` tells how
// far. Returns false with the system's reason when a read fails.
bool ReadLogFile(const LogFile& log, std::span<std::uint8_t> into, std::size_t& bytes,
                 std::string& reason);

// Closes `log`; nothing happens when it is not open. Reading leaves nothing a close could fail on.
void CloseLogFile(LogFile& log);

// What a look at a name, following links, tells without opening it.
struct FileFacts {
  FileIdentity identity;
  std::uint64_t size = 0;
  std::int64_t modified = 0;  // ns since 1970 (UTC)
  bool regular = false;
};

// Tells where `path` leads. Returns false when it leads nowhere.
bool IdentifyFile(const TezString& path, FileFacts& facts);

// Returns the system's text for the error number `error` (errno; GetLastError on Windows).
std::string SystemReason(int error);

// A lock file that one process at a time holds, so that two runs of a command never work on one
// dataset at once. The system lets it go when the process ends, however it ends (a kill too), so
// a lock is never left stale.
#pragma once

#include <cstdint>
#include <string>

#include "text/tez_char.h"

struct DatasetLock {
  std::intptr_t handle = -1;  // the open lock file, -1 when none is held
};

enum class LockTaken { kHeld, kBusy, kFailed };

// Takes the lock of the file `path`, made when missing; with `wait`, waits while another process
// holds it. Returns kHeld, kBusy when another holds it (without `wait`), or kFailed with a reason.
LockTaken TakeLock(const TezString& path, bool wait, DatasetLock& lock, std::string& reason);

// Lets the lock go; nothing happens when none is held.
void ReleaseLock(DatasetLock& lock);

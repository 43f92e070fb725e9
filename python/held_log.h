// A log read into memory for Python: its bytes, what convert's checks found, what its name tells,
// and its engineering values once asked for. One object per read; nothing is shared between them.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/log_start.h"
#include "log/checked_log.h"
#include "text/tez_char.h"

struct HeldLog {
  TezString path;                    // as given
  TezString name;                    // its last component
  std::vector<std::uint8_t> buffer;  // kLogBytes, zero past the log
  CheckedLog log;                    // as convert's checks found it
  std::uint64_t fileBytes = 0;       // the file's size, as info reports it
  bool complete = false;             // the file is exactly kLogBytes
  std::uint16_t firstModule = 0;     // the id in its name, 0 when none
  std::optional<LogStart> start;     // the start time in its name
  std::once_flag valuesMade;
  std::unique_ptr<float[]> values;  // one per count of the whole samples, once made
};

// Reads the log at `path` with convert's checks into `held`. Returns false with the refusal.
// Throws std::bad_alloc when its buffer cannot be had.
bool ReadHeldLog(const TezString& path, bool partial, HeldLog& held, LogRefusal& refusal);

// Takes the log of `size` bytes whose first bytes (a full log's at most) are `bytes` into `held`
// with the same checks, as the log at `path`
// (which is not opened: it names the log). Returns false with the refusal. Throws std::bad_alloc
// when its buffer cannot be had.
bool HoldLogBytes(const TezString& path, std::span<const std::uint8_t> bytes, std::uint64_t size,
                  bool partial, HeldLog& held, LogRefusal& refusal);

// Sets what `held.path` tells: its name, first module and start.
void NameHeldLog(HeldLog& held);

// Returns the engineering values of every count of the whole samples (samples x 24), sample by
// sample, made on the first call (from any thread) and kept. Throws std::bad_alloc when there is
// no memory for them.
const float* HeldLogValues(HeldLog& held);

// Returns the JSON line that `tezconv info --json` prints for the log, all channels included.
std::string HeldLogInfoJson(const HeldLog& held);

// The dialogue run's reading of its log into `samples`.
#pragma once

#include <string_view>

#include "file_access/file_access.h"

inline constexpr std::string_view kReadErrorText = "TezFile_ReadBinary error!";

enum class SampleLogRead {
  kWhole,     // every block of the log was read
  kShort,     // a block came back short; what was read stays, the rest is zero
  kNoMemory,  // `samples` could not be had; the log is still open
};

// Allocates `samples` zeroed and fills it from the open log, ending at the first block that comes
// back short. Closes the log unless the result is kNoMemory. Prints nothing.
SampleLogRead ReadSampleLog(TezFileHandle log);

// Frees `samples`; it is null afterwards.
void ReleaseSampleLog();

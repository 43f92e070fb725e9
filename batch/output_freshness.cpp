/*
 * Reads the log's time once, then checks the outputs in turn and stops at the first that is
 * missing, unreadable or older.
 */
#include "batch/output_freshness.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

bool OutputsUpToDate(const TezString& directoryPath, const std::vector<TezString>& names,
                     const TezString& logPath) {
  std::error_code error;
  const fs::file_time_type logTime = fs::last_write_time(logPath, error);
  if (error) {
    return false;
  }
  for (const TezString& name : names) {
    const fs::path output = fs::path(directoryPath) / name;
    if (!fs::is_regular_file(output, error)) {
      return false;
    }
    const fs::file_time_type outputTime = fs::last_write_time(output, error);
    if (error || outputTime < logTime) {
      return false;
    }
  }
  // Reached at once when `names` is empty, which counts as up to date.
  return true;
}

#include "sample_log.h"

#include <cstdlib>

#include "console.h"
#include "dialogue.h"

std::uint8_t* samples = nullptr;

std::uint16_t LogIdFromName(const TezString& name, std::uint16_t unmatched) {
  static constexpr std::string_view kWord = "vemo";
  static constexpr int kIdWidth = 2;
  if (name.size() < kWord.size()) {
    return unmatched;
  }
  for (std::size_t i = 0; i < kWord.size(); ++i) {
    if (name[i] != static_cast<TezChar>(kWord[i])) {
      return unmatched;
    }
  }
  // As scanf's "%2d": white space first, then a sign and digits within the width.
  std::size_t at = kWord.size();
  while (at < name.size() && IsScanfSpace(name[at])) {
    ++at;
  }
  int width = kIdWidth;
  const bool negative = at < name.size() && name[at] == '-';
  if (at < name.size() && (name[at] == '-' || name[at] == '+')) {
    ++at;
    --width;
  }
  int value = 0;
  int digits = 0;
  for (; width > 0 && at < name.size() && name[at] >= '0' && name[at] <= '9'; --width, ++at) {
    value = value * 10 + (name[at] - '0');
    ++digits;
  }
  if (digits == 0) {
    return unmatched;
  }
  return static_cast<std::uint16_t>(negative ? -value : value);
}

bool ReadSampleLog(TezFileHandle log) {
  ReleaseSampleLog();
  // Zeroed pages come from the system as they are touched; a short log leaves the rest zero.
  samples = static_cast<std::uint8_t*>(std::calloc(kLogBytes, 1));
  if (samples == nullptr) {
    return false;
  }
  for (std::uint32_t block = 0; block < kLogBlocks; ++block) {
    const std::uint32_t offset = block * kLogBlockBytes;
    if (TezFile_ReadBinary(log, static_cast<std::int32_t>(offset), samples + offset,
                           kLogBlockBytes) < kLogBlockBytes) {
      ConsoleWrite(kReadErrorText);
      break;
    }
  }
  // Nothing was written to the log, so its close has nothing to report.
  static_cast<void>(TezFile_Close(log));
  return true;
}

void ReleaseSampleLog() {
  std::free(samples);
  samples = nullptr;
}

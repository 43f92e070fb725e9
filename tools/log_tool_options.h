// The command line of make_sample_log.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/sample_signals.h"

struct LogToolOptions {
  std::string name;  // the log file to write
  int module = 0;    // number of the log's first module, in the name
  int samples = 60000;
  std::uint64_t seed = 1;
  std::vector<SignalFault> faults;  // in the order given
  bool ifMissing = false;           // leave an existing file alone
  bool help = false;
};

inline constexpr int kShortLogSamples = 1000;
inline constexpr int kLongLogSamples = 61200;
inline constexpr int kMaxLogSamples = 1000000;
inline constexpr std::uint16_t kOverCount = 5000;  // --over's count unless given

// Returns the name of a log whose first module is `module`, such as
// "vemo00_20140302103951.txt".
std::string DefaultLogName(int module);

// Parses the arguments after the program name into `options`. Returns an empty string on
// success, or a one-line message naming the argument at fault.
std::string ParseLogToolOptions(const std::vector<std::string>& args, LogToolOptions& options);

// Returns the usage text, ending in a line feed.
std::string LogToolUsage();

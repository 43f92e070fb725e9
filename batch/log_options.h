// The options that every command reading logs shares: the logs (LOG..., --files-from, and
// --include / --exclude for a directory's entries), the modules and channels (-m, -c), the jobs
// (-j) and -q; and their texts' parsers. The parser learns of them in command_table.cpp.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "batch/name_filter.h"
#include "core/log_layout.h"
#include "log/value_choice.h"

inline constexpr unsigned kJobsMax = 256;

struct LogOptions {
  std::vector<std::string> logs;  // LOG arguments, as given (see native_text.h)
  std::string filesFrom;          // --files-from, "" for none, "-" for standard input
  bool filesFromGiven = false;
  std::vector<NameFilter> nameFilters;  // --include and --exclude, in the order given
  std::string modules = "both";
  std::string channels = "all";
  unsigned jobs = 0;  // 0: the machine's hardware threads
  bool quiet = false;
};

// Returns "" when `options` name some log, else the usage error to show.
std::string CheckLogOptions(const LogOptions& options);

// Reads a number of jobs, 1-kJobsMax, written in decimal digits alone (no sign, no other base:
// "010" is ten). Returns "" or the reason it cannot.
std::string ParseJobs(std::string_view text, unsigned& jobs);

// Returns the choice that `options` (already checked by the parser) make.
ValueChoice ChosenValues(const LogOptions& options);

// Returns the channels that `options` choose: the first module's before the second's, channels
// ascending.
std::vector<ChannelPick> ChosenPicks(const LogOptions& options);

// Returns the number of jobs to run: -j, or the machine's hardware threads (at least 1).
unsigned JobsToRun(const LogOptions& options);

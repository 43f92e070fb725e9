// One scheme of messages and exit status for every command: a failure is one line on standard
// error and makes the exit status 1; a progress display, where there is one, is cleared before any
// line and drawn again afterwards. Any number of threads may report at once.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

inline constexpr int kExitSuccess = 0;  // every input done (or skipped)
inline constexpr int kExitFailure = 1;  // some input failed
inline constexpr int kExitUsage = 2;    // a wrong command line

struct Reporter {
  bool showProgress = false;  // standard error is a terminal and the command is not quiet
  std::mutex lock;
  std::string progressShown;  // the progress line now on the terminal, "" for none
  std::atomic<std::size_t> failures{0};
  // A front that tells failures its own way (the Python module) takes them here instead of
  // standard error; called under `lock`.
  std::function<void(std::string_view nameBytes, std::string_view reason)> failed;
};

// Gives `reporter` a progress display when standard error is a terminal and not `quiet`.
void StartReporter(Reporter& reporter, bool quiet);

// Tells that `nameBytes` (see native_text.h) failed for `reason`: "tezconv: <name>: <reason>".
void ReportFailure(Reporter& reporter, std::string_view nameBytes, std::string_view reason);

// Writes a line of `text` (no line end) to standard error, a summary or a note.
void ReportLine(Reporter& reporter, std::string_view text);

// Draws `line` as the progress display in place of the last one; nothing without a display.
void ShowProgress(Reporter& reporter, std::string_view line);

// Clears the progress display from the terminal.
void ClearProgress(Reporter& reporter);

// Returns kExitFailure once any failure was reported, else kExitSuccess.
int ExitStatus(const Reporter& reporter);

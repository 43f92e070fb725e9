// The batch runner every command runs its logs with. A command declares its options, what its
// workers need and its work on one log; the runner does the rest, once for all: the output
// directory (its default and opening), the list of logs, clashes and identities, the workers
// (each makes its memory on its own thread before its first log), interrupts, progress, the
// failure lines and the summary. A worker's want of memory, or a thread that cannot start, fails
// the logs concerned, never the call; only the call's own memory (its shared state, the names of
// its temporaries) fails the call. A log's failure line waits until every earlier log has finished,
// so that the same call always prints the same lines, whatever -j.
#pragma once

#include <any>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "batch/log_list.h"
#include "batch/log_options.h"
#include "batch/log_outputs.h"
#include "batch/reporter.h"
#include "platform/safe_output.h"

// A worker's own memory: the log's buffer and what the command's prepareWorker makes, used by
// that worker's thread alone.
struct BatchWorker {
  bool prepared = false;
  std::vector<std::uint8_t> log;  // kLogBytes
  std::shared_ptr<void> own;      // the command's, from its prepareWorker
  std::vector<TezString> outputNames;
  LogOutputs outputs;
};

// What the work on one log sees.
struct BatchLog {
  const LogEntry& entry;
  std::size_t item;  // its place in the list
  BatchWorker& worker;
  OutputDirectory* directory;          // null when the command writes no files
  const LogIdentities& logIdentities;  // every listed log, those failed before the batch too
  Reporter& reporter;                  // for failures of the call, not of the log
};

enum class LogResult { kDone, kFailed, kSkipped, kInterrupted };

// How one log ended.
struct LogOutcome {
  LogResult result = LogResult::kDone;
  std::string reason;       // kFailed: printed as "tezconv: <path>: <reason>"; none for a want
                            // of memory, which the command's noMemoryForLog tells
  std::uint64_t bytes = 0;  // the log's bytes as read
  std::size_t files = 0;    // outputs that took their names
  std::any kept;            // what the command keeps of the log for its end
};

// A log's outcome as the command's end sees it, in the order the logs were given; a log that a
// clash took out before the batch is there too, failed with its reason.
struct LogRecord {
  const LogEntry& entry;
  TezString name;  // the last component of its path
  const LogOutcome& outcome;
};

// What the command's end sees.
struct BatchEnd {
  std::span<const LogRecord> records;
  OutputDirectory* directory;  // null when the command writes no files
  Reporter& reporter;
  std::size_t files = 0;  // outputs the end wrote, counted in the summary with the logs'
};

struct BatchCommand {
  const LogOptions* logs = nullptr;
  // The -o given, "" for the working directory; null when the command writes no files.
  const std::string* outputDirectory = nullptr;
  bool hideProgress = false;         // no progress display even on a terminal
  bool emptyDirectoryFails = false;  // a directory given that holds no log, or is not there, fails
  const char* verb = nullptr;        // the summary's, "converted"; null for no summary
  std::size_t outputsPerLog = 1;     // the most outputs a log has, each a temporary at once
  const char* noMemoryForCall = "no memory for the call";  // after the output directory's name
  const char* noMemoryForLog = "no memory for its work";   // after a log's path
  // The names a log's outputs take, so that two logs with the same key clash; "" claims none.
  std::function<TezString(const LogEntry&)> outputKey;
  // Makes what the call's workers share, once the output directory is open and before any worker
  // starts. Returns false when there is no memory for it.
  std::function<bool()> prepareCall;
  // Makes `worker.own` on the worker's thread. Returns false when there is no memory for it.
  std::function<bool(BatchWorker& worker)> prepareWorker;
  // The work on one log, on a worker's thread; a want of memory thrown out of it fails the log.
  std::function<LogOutcome(BatchLog& log)> workOnLog;
  // Called for each log in the order given, one at a time, once it and every earlier log have
  // finished, before its failure line.
  std::function<void(std::size_t item, LogOutcome& outcome, Reporter& reporter)> inOrder;
  // Called once every log has finished (unless an ending signal came), with every log's outcome.
  // A failure it reports makes the exit status 1 but is not among the summary's failed logs.
  std::function<void(BatchEnd& end)> atEnd;
};

// Returns the outcome of a log that failed for `reason`.
LogOutcome FailedLog(std::string reason);

// Writes the outputs named in `log.worker.outputNames` by `write` (see WriteLogOutputs) and
// returns the log's outcome, `bytes` being its bytes as read.
LogOutcome WriteOutputsOfLog(
    BatchLog& log, std::uint64_t bytes,
    const std::function<bool(std::size_t index, OutputSink& sink, std::string& reason)>& write);

// Runs `command` on its logs. Returns the exit status: 0 when every log was done or skipped, 1
// when any failed.
int RunBatch(const BatchCommand& command);

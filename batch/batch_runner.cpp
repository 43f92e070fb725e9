#include "batch/batch_runner.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <new>

#include "batch/batch_progress.h"
#include "batch/output_directory_failure.h"
#include "batch/worker_pool.h"
#include "core/log_layout.h"
#include "platform/descriptor_limit.h"
#include "platform/interrupts.h"
#include "platform/native_text.h"

namespace {

using Clock = std::chrono::steady_clock;

// The logs' outcomes, each handed on once every earlier log's has been.
struct LogOrder {
  std::mutex lock;
  std::vector<LogOutcome> outcomes;  // by log
  std::vector<bool> finished;
  std::size_t next = 0;  // the first log not yet handed on
};

struct Batch {
  explicit Batch(const BatchCommand& given) : command(given) {}
  const BatchCommand& command;
  Reporter reporter;
  BatchTally tally;
  OutputDirectory directory;
  bool withDirectory = false;
  std::vector<LogEntry> logs;
  std::vector<RemovedLog> removed;  // for the command's end alone
  LogIdentities logIdentities;
  std::vector<BatchWorker> workers;
  LogOrder order;
};

// Makes the worker's memory. Returns false, holding none, when there is none to be had.
bool PrepareWorker(const Batch& batch, BatchWorker& worker) {
  // The standard containers report a want of memory by throwing; it goes no further than here.
  try {
    worker.log.resize(kLogBytes);
    worker.outputNames.reserve(batch.command.outputsPerLog);
    worker.outputs.files.reserve(batch.command.outputsPerLog);
    if (batch.command.prepareWorker && !batch.command.prepareWorker(worker)) {
      worker = BatchWorker{};
      return false;
    }
  } catch (const std::bad_alloc&) {
    worker = BatchWorker{};
    return false;
  }
  worker.prepared = true;
  return true;
}

// A failed outcome with no reason stands for a want of memory: telling it takes none.
LogOutcome NoMemory() {
  LogOutcome outcome;
  outcome.result = LogResult::kFailed;
  return outcome;
}

LogOutcome WorkOnLog(Batch& batch, unsigned workerIndex, std::size_t item) {
  BatchWorker& worker = batch.workers[workerIndex];
  if (!worker.prepared && !PrepareWorker(batch, worker)) {
    return NoMemory();
  }
  try {
    BatchLog log{batch.logs[item],
                 item,
                 worker,
                 batch.withDirectory ? &batch.directory : nullptr,
                 batch.logIdentities,
                 batch.reporter};
    return batch.command.workOnLog(log);
  } catch (const std::bad_alloc&) {
    return NoMemory();
  }
}

// The bytes of a path for a message: on POSIX the path itself, so that telling a want of memory
// takes none.
[[maybe_unused]] std::string_view PathBytes(const std::string& path) {
  return path;
}
template <class WidePath>
std::string PathBytes(const WidePath& path) {
  return NameBytes(path);
}

// Hands on, in the logs' order, every outcome now due: the command's part, then the failure line.
void Finish(Batch& batch, std::size_t item, LogOutcome outcome) {
  LogOrder& order = batch.order;
  const std::lock_guard<std::mutex> hold(order.lock);
  order.outcomes[item] = std::move(outcome);
  order.finished[item] = true;
  for (; order.next < order.finished.size() && order.finished[order.next]; ++order.next) {
    LogOutcome& due = order.outcomes[order.next];
    if (batch.command.inOrder) {
      try {
        batch.command.inOrder(order.next, due, batch.reporter);
      } catch (const std::bad_alloc&) {
        due = NoMemory();
      }
    }
    if (due.result == LogResult::kFailed) {
      const std::string_view reason =
          due.reason.empty() ? std::string_view(batch.command.noMemoryForLog) : due.reason;
      try {
        ReportFailure(batch.reporter, PathBytes(batch.logs[order.next].path), reason);
      } catch (const std::bad_alloc&) {
        ReportFailure(batch.reporter, "a log", reason);
      }
      if (due.reason.empty() && batch.command.atEnd) {
        try {
          due.reason = batch.command.noMemoryForLog;
        } catch (const std::bad_alloc&) {
          // The end sees a failure without its reason.
        }
      }
    }
    if (!batch.command.atEnd) {
      due = LogOutcome{};
    }
  }
}

void Tally(Batch& batch, const LogOutcome& outcome) {
  BatchTally& tally = batch.tally;
  tally.files.fetch_add(outcome.files, std::memory_order_relaxed);
  if (outcome.result == LogResult::kDone) {
    tally.succeeded.fetch_add(1, std::memory_order_relaxed);
    // The bytes read, as convert counts them, not those of a longer file.
    tally.bytes.fetch_add(std::min<std::uint64_t>(outcome.bytes, kLogBytes),
                          std::memory_order_relaxed);
  } else if (outcome.result == LogResult::kSkipped) {
    tally.skipped.fetch_add(1, std::memory_order_relaxed);
  }
}

// The command's end sees the logs taken out before the batch too, failed at their places.
void End(Batch& batch) {
  std::vector<LogOutcome> removedOutcomes;
  removedOutcomes.reserve(batch.removed.size());
  for (const RemovedLog& log : batch.removed) {
    removedOutcomes.push_back(FailedLog(log.reason));
  }
  std::vector<LogRecord> records;
  records.reserve(batch.logs.size() + batch.removed.size());
  std::size_t kept = 0;
  std::size_t removed = 0;
  while (kept < batch.logs.size() || removed < batch.removed.size()) {
    if (removed < batch.removed.size() && batch.removed[removed].place == records.size()) {
      const LogEntry& entry = batch.removed[removed].entry;
      records.push_back({entry, LogName(entry.path), removedOutcomes[removed]});
      ++removed;
    } else {
      const LogEntry& entry = batch.logs[kept];
      records.push_back({entry, LogName(entry.path), batch.order.outcomes[kept]});
      ++kept;
    }
  }
  BatchEnd end{records, batch.withDirectory ? &batch.directory : nullptr, batch.reporter};
  batch.command.atEnd(end);
  batch.tally.files.fetch_add(end.files, std::memory_order_relaxed);
}

}  // namespace

LogOutcome FailedLog(std::string reason) {
  LogOutcome outcome;
  outcome.result = LogResult::kFailed;
  outcome.reason = std::move(reason);
  return outcome;
}

LogOutcome WriteOutputsOfLog(
    BatchLog& log, std::uint64_t bytes,
    const std::function<bool(std::size_t index, OutputSink& sink, std::string& reason)>& write) {
  LogOutcome outcome;
  const OutputsWritten written = WriteLogOutputs(*log.directory, log.worker.outputNames,
                                                 log.worker.outputs, write, outcome.reason);
  outcome.files = log.worker.outputs.named;
  outcome.bytes = bytes;
  outcome.result = written == OutputsWritten::kNamed    ? LogResult::kDone
                   : written == OutputsWritten::kFailed ? LogResult::kFailed
                                                        : LogResult::kInterrupted;
  return outcome;
}

int RunBatch(const BatchCommand& command) {
  const Clock::time_point start = Clock::now();
  Batch batch(command);
  const LogOptions& options = *command.logs;
  StartReporter(batch.reporter, options.quiet || command.hideProgress);
  batch.withDirectory = command.outputDirectory != nullptr;
  const std::string directoryShown = !batch.withDirectory               ? ""
                                     : command.outputDirectory->empty() ? "."
                                                                        : *command.outputDirectory;
  if (batch.withDirectory) {
    std::string reason;
    // A test hook: named temporaries also where the system has unnamed ones.
    batch.directory.namedOnly = std::getenv("TEZCONV_NAMED_TEMPORARIES") != nullptr;
    if (!OpenOutputDirectory(NativeName(directoryShown), batch.directory, reason)) {
      ReportFailure(batch.reporter, directoryShown,
                    OutputDirectoryFailure(NativeName(directoryShown), reason));
      return ExitStatus(batch.reporter);
    }
  }
  batch.logs = ListLogs(options, batch.reporter, command.emptyDirectoryFails);
  if (batch.withDirectory) {
    batch.logIdentities = IdentitiesOf(batch.logs);
  }
  if (command.outputKey) {
    std::vector<RemovedLog> removed =
        RemoveOutputClashes(batch.logs, command.outputKey, batch.reporter);
    if (command.atEnd) {
      batch.removed = std::move(removed);
    }
  }
  batch.tally.logs = batch.logs.size();
  batch.order.outcomes.resize(batch.logs.size());
  batch.order.finished.resize(batch.logs.size());

  // No more workers than the descriptors left allow: a worker holds one or two at once (its log,
  // its output; or its output and HDF5's of it, for NetCDF), and a few stay free for the rest of
  // the call.
  const std::size_t descriptors = DescriptorsLeft();
  const std::size_t withinDescriptors =
      std::max<std::size_t>((descriptors - std::min<std::size_t>(descriptors, 4)) / 2, 1);
  const unsigned jobs = static_cast<unsigned>(std::min<std::size_t>(
      {JobsToRun(options), std::max<std::size_t>(batch.logs.size(), 1), withinDescriptors}));
  const auto endDirectory = [&batch] {
    if (batch.withDirectory) {
      CloseOutputDirectory(batch.directory);
    }
  };
  if (command.prepareCall && !command.prepareCall()) {
    ReportFailure(batch.reporter, directoryShown, command.noMemoryForCall);
    endDirectory();
    return ExitStatus(batch.reporter);
  }
  if (batch.withDirectory) {
    if (!PrepareLiveTemporaries(jobs * command.outputsPerLog, batch.directory.live)) {
      ReportFailure(batch.reporter, directoryShown, command.noMemoryForCall);
      endDirectory();
      return ExitStatus(batch.reporter);
    }
    CatchInterrupts();
  }
  // Each worker makes its memory on its own thread: filling it all here first would hold up
  // every thread's start by the others' pages.
  batch.workers.resize(jobs);
  RunWorkers(
      batch.logs.size(), jobs,
      [&batch](unsigned worker, std::size_t item) {
        if (Interrupted()) {
          return;
        }
        LogOutcome outcome = WorkOnLog(batch, worker, item);
        if (outcome.result == LogResult::kInterrupted) {
          return;
        }
        Tally(batch, outcome);
        Finish(batch, item, std::move(outcome));
        batch.tally.done.fetch_add(1, std::memory_order_relaxed);
      },
      ProgressTick(batch.reporter, batch.tally, start), std::chrono::milliseconds(200));
  // The summary counts the logs that failed: the end's failure (the index page) is no log's.
  const std::size_t failed = batch.reporter.failures.load();
  if (command.atEnd && !Interrupted()) {
    End(batch);
  }
  ClearProgress(batch.reporter);
  if (batch.withDirectory) {
    EndInterrupts();
  }
  endDirectory();
  if (command.verb != nullptr && !options.quiet) {
    ReportSummary(batch.reporter, batch.tally, failed, command.verb, start);
  }
  return ExitStatus(batch.reporter);
}

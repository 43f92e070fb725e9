// A log's outputs in the output directory, written all or none: every output is complete under a
// temporary name before any takes its own, so that a failure leaves all of the log's old outputs
// as they were; once the names begin to change they all change, interrupted or not.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "batch/log_list.h"
#include "batch/output_sink.h"
#include "platform/safe_output.h"
#include "text/tez_char.h"

// Returns "" when no output of `names` would replace the log `log` or another log of the call,
// else the reason.
std::string OutputOverLog(const OutputDirectory& directory, const std::vector<TezString>& names,
                          const FileIdentity& log, const LogIdentities& logs);

// Returns whether every output of `names` exists in the directory.
bool AllOutputsExist(const OutputDirectory& directory, const std::vector<TezString>& names);

// Returns "" when every name of `names` could be taken by a finished output, else the reason
// ("cannot name <path>: ...", the name with the directory's path before it).
std::string UnusableOutputName(const OutputDirectory& directory,
                               const std::vector<TezString>& names);

enum class OutputsWritten { kNamed, kFailed, kInterrupted };

// Where the outputs of a log stand while they are written; its room is made once per worker.
struct LogOutputs {
  std::vector<OutputFile> files;
  std::size_t named = 0;  // outputs that took their names, those of a log that failed too
  // When set, every output's modification time (ns since 1970, UTC): the log's as read, so that a
  // log changed since is newer than its outputs.
  std::optional<std::int64_t> stamp;
};

// Writes output i of `names` by `write(i, sink, reason)` into a temporary, then names them all.
// Returns kFailed with `failure` ("cannot write <path>: ..." or "cannot name <path>: ...", the
// name with the directory's path before it, see OutputFailure; then how many outputs took their
// names when some did, and the name of each temporary that could not be removed), and
// kInterrupted when an ending signal came before the names began to change.
OutputsWritten WriteLogOutputs(
    OutputDirectory& directory, const std::vector<TezString>& names, LogOutputs& outputs,
    const std::function<bool(std::size_t index, OutputSink& sink, std::string& reason)>& write,
    std::string& failure);

// The list of logs a command works on, from its LOG arguments and its --files-from list: a
// directory stands for the regular files directly in it whose names begin with "vemo", in name
// order; a log named twice (by any path) is in the list once. Only the names are held, so that
// the list of 10,000 logs is small.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "log_file.h"
#include "log_options.h"
#include "reporter.h"
#include "tez_char.h"

struct LogEntry {
  TezString path;           // as given, or the directory's path joined with the file's name
  FileFacts facts;          // when listed
  bool identified = false;  // false when the path leads nowhere (it then fails when opened)
};

// Tells, for a file of a directory named as a log, that it is no log but an output the command
// made there earlier (its CSV in the output directory); null for none.
using OutputInDirectory = std::function<bool(const FileIdentity& directory, const TezString& name)>;

// Returns the list that `options` name. What cannot be listed (a directory or a --files-from list
// that cannot be read, a line with a zero byte) is reported to `reporter` as failed.
std::vector<LogEntry> ListLogs(const LogOptions& options, Reporter& reporter,
                               const OutputInDirectory& isOutput);

// Removes from `logs` each that `outputKey` gives the same key as an earlier log, reporting it as
// failed: its outputs would take that log's names. A log whose key is "" claims no names (one
// that will fail anyway, so that the CSV beside a log, named like it, takes nothing from it).
void RemoveOutputClashes(std::vector<LogEntry>& logs,
                         const std::function<TezString(const LogEntry&)>& outputKey,
                         Reporter& reporter);

// Returns the last component of a log's path, the name its outputs are named after.
TezString LogName(const TezString& path);

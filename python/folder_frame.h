// Logs read into one frame: the list convert would take, each log's rows in columns made for all
// of them beforehand, filled by threads, each log read once and written where its rows lie.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "batch/log_options.h"
#include "core/channel_names.h"
#include "core/csv_rows.h"
#include "python/frame_columns.h"
#include "text/tez_char.h"

struct FolderLog {
  TezString path;                     // as listed
  TezString name;                     // its last component
  std::uint16_t device = 0;           // its first module, from its name
  std::optional<std::int64_t> start;  // seconds since 1970, when its name gives a start
  std::vector<CsvColumn> columns;     // its counts, in the order of the choice's picks
  std::vector<std::size_t> placeOf;   // for each of `columns`, the frame's column it fills
  std::int32_t code = -1;             // its rows' code in the frame's column of logs
  std::uint64_t listedBytes = 0;      // its size when listed, 0 when unknown
  std::size_t row = 0;                // its first row in the frame
  int rows = 0;                       // the rows kept for it
  int samples = 0;                    // the rows it filled, once read
  std::uint64_t bytes = 0;            // the bytes read
  bool failed = false;
  std::string reason;             // why it failed, as convert says it
  bool partialWouldRead = false;  // partial would take it
};

// What the frame holds of each log.
struct FolderChoice {
  std::vector<ChannelPick> picks;
  ChannelNaming naming = ChannelNaming::kPosition;
  bool partial = false;
  bool raw = false;
  std::optional<FrameRate> rate;  // with a rate, the times
};

struct FolderFailure {
  std::string nameBytes;  // what failed: a path, see native_text.h
  std::string reason;
};

// Returns the logs that `options` name, as convert lists them, with their devices, starts and
// columns; what cannot be listed (a directory that cannot be read) goes to `failures`. Sets
// `columnNames` to the frame's channel columns: the picks' names by position, or by module the
// names of every log's columns in their order of first appearance.
std::vector<FolderLog> ListFolderLogs(const LogOptions& options, const FolderChoice& choice,
                                      std::vector<std::string>& columnNames,
                                      std::vector<FolderFailure>& failures);

// Keeps rows for each log: its whole samples as its listed size gives them (none for a log that
// its size refuses or a size of 0). Returns the rows of all of them.
std::size_t PlanFolderRows(std::vector<FolderLog>& logs, bool partial);

// Keeps rows for each log as it was read: its samples, or those kept before when more. Returns the
// rows of all of them.
std::size_t ReplanFolderRows(std::vector<FolderLog>& logs);

// The frame's columns, `rows` long each; the pointers are null for the columns it lacks.
struct FolderColumns {
  std::size_t rows = 0;
  // Each row's log as its code, in the narrowest integers that hold every code (pandas' own
  // choice for a categorical's codes, which it would otherwise copy into).
  std::variant<std::int8_t*, std::int16_t*, std::int32_t*> logs;
  std::uint16_t* devices = nullptr;
  std::int64_t* samples = nullptr;
  double* seconds = nullptr;           // with a rate
  std::int64_t* times = nullptr;       // with a rate; kNoTime where none
  std::vector<float*> values;          // one a channel column, unless raw
  std::vector<std::uint16_t*> counts;  // one a channel column, when raw
};

// Reads every log that is not failed on `threads` threads and fills its rows (a channel column it
// lacks gets NaN). A log that cannot be read is marked failed with the reason. Returns false when
// some log held more samples than rows kept for it (which it leaves unfilled, `samples` telling
// them): replan and fill again. Throws std::bad_alloc when the threads' buffers cannot be had.
// `interrupted`, when given, is asked on the calling thread after each log it reads; once it
// answers true no further log is begun (those left are unfilled) and the call returns when the
// logs being read are done.
bool FillFolderColumns(std::vector<FolderLog>& logs, const FolderChoice& choice,
                       const FolderColumns& columns, unsigned threads,
                       const std::function<bool()>& interrupted = {});

// Marks failed each log that held more samples than rows kept for it, as a log that changed while
// read.
void FailOverfilledLogs(std::vector<FolderLog>& logs);

// Moves the rows that logs filled up over those that failed logs, and logs that filled fewer than
// kept, left empty. Returns the rows filled.
std::size_t CloseFolderRows(const std::vector<FolderLog>& logs, const FolderColumns& columns);

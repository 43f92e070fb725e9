// `tezconv sync`: one dataset kept in step with log folders, run after run. Each run converts the
// logs that are new or changed since the dataset read them (by their size and time when read),
// leaves the rest at a stat each, and rewrites the catalog (dataset/catalog_parquet.h) when
// anything changed. One sync a dataset at a time.
#pragma once

#include <string>

#include "batch/log_options.h"

inline constexpr int kExitBusy = 75;  // EX_TEMPFAIL: another sync holds the dataset

struct SyncOptions {
  LogOptions logs;
  std::string dataset;  // -o
  std::string format;   // "" for the dataset's (parquet for a new one)
  bool raw = false;
  std::string rate;         // "" for the dataset's
  std::string compression;  // "" for the format's default codec
  bool partial = false;
  double minAge = 60;    // seconds: a log changed more recently and not whole waits
  bool remove = false;   // --delete: a log gone from the sources leaves the dataset too
  bool wait = false;     // wait for another sync instead of exiting kExitBusy
  bool verbose = false;  // a line for every known failure too
};

// Returns "" when `options`, already read by the parser, make sense together, else the usage
// error to show.
std::string CheckSyncOptions(const SyncOptions& options);

// Runs the sync. Returns the exit status: 0 when no log failed anew, 1 when one did, when a source
// named no log, or when the catalog could not be written; 2 when the options name another schema
// than the dataset's; kExitBusy when another sync holds the dataset (without --wait).
int RunSync(const SyncOptions& options);

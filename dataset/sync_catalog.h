// What a sync knows of its dataset between runs: the dataset's schema (its format, rate and raw,
// those of its first sync) and one entry a log ever seen, with the size and time it had when it
// was read. The catalog's Parquet files (catalog_parquet.h) are written from it; it is kept
// beside them as a small text file that a run reads at once, and a dataset whose Parquet
// catalog is gone is taken as new.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/log_layout.h"

// The figures of one channel, as `info` gives them.
struct ChannelFigures {
  double min = 0.0;
  double max = 0.0;
  double mean = 0.0;
  bool constant = true;
  std::int64_t aboveTwelveBits = 0;  // samples whose count is above 4,095
};

enum class LogStatus { kConverted, kFailed, kGone };

struct CatalogEntry {
  std::string path;           // as found, in bytes (see native_text.h)
  std::uint64_t bytes = 0;    // its size when read
  std::int64_t modified = 0;  // its modification time when read, ns since 1970 (UTC)
  int samples = 0;
  bool complete = false;
  LogStatus status = LogStatus::kConverted;
  std::string reason;       // why it failed
  bool mendable = false;    // failed for its size alone: --partial converts it
  std::string file;         // its data file relative to the dataset, "" unless converted
  std::int64_t synced = 0;  // when this run read it, ns since 1970 (UTC)
  bool converted = false;   // a data file was made of it (a gone log may have one)
  std::vector<ChannelFigures> channels;  // kValuesPerSample of them once converted
};

struct DatasetSchema {
  std::string format;  // parquet or netcdf
  std::string rate;    // as first given, "" for none
  bool raw = false;
};

struct SyncCatalog {
  DatasetSchema schema;
  std::map<std::string, CatalogEntry> logs;  // by log name, in bytes
};

// Returns the catalog's text.
std::string CatalogText(const SyncCatalog& catalog);

// Reads the catalog's `text`. Returns false when it is not one this program wrote.
bool ReadCatalogText(std::string_view text, SyncCatalog& catalog);

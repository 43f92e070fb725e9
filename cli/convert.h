// tezconv convert: logs into CSV, Parquet or NetCDF files or the dialogue's slot files, any number
// at once.
#pragma once

#include <string>

#include "batch/log_options.h"

struct ConvertOptions {
  LogOptions logs;
  std::string format = "csv";  // a format of format_table.cpp
  bool raw = false;
  std::string rate;  // "" for no time column
  bool decimalComma = false;
  bool noHeader = false;
  std::string compression;      // "" for the format's default codec
  std::string outputDirectory;  // "" for the working directory
  bool skipExisting = false;
  bool update = false;   // convert only the logs whose outputs are missing or older
  std::string compress;  // --compress: "" for none, gzip or zstd
  bool partial = false;
  std::string names;     // --names: "" for the default, module or position
  std::string timeUnit;  // --time-unit: "" for the default (us), us or ns
};

// Returns "" when `options`, already read by the parser, make sense together, else the usage
// error to show.
std::string CheckConvertOptions(const ConvertOptions& options);

// Converts the logs that `options` name. Returns the exit status: 0 when every log was converted
// or skipped, 1 when any failed.
int RunConvert(const ConvertOptions& options);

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
  std::string names;  // --names: "" for the default, module or position
};

// Returns "" when `options`, already read by the parser, make sense together, else the usage
// error to show.
std::string CheckConvertOptions(const ConvertOptions& options);

// Returns the rate in `text` when it is a finite number above zero written in decimal (a + sign or
// none, digits with at most one point, and an exponent such as e3 or E-2), else 0.
double ParseRate(const std::string& text);

// Returns "" when `text` is a rate that --rate takes (one whose sample / rate stays finite for
// every sample), else the usage error to show.
std::string RateProblem(const std::string& text);

// Converts the logs that `options` name. Returns the exit status: 0 when every log was converted
// or skipped, 1 when any failed.
int RunConvert(const ConvertOptions& options);

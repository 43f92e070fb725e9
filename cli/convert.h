// tezconv convert: logs into CSV files or into the dialogue's slot files, any number at once.
#pragma once

#include <string>

#include "command_table.h"
#include "log_options.h"

struct ConvertOptions {
  LogOptions logs;
  std::string format = "csv";  // csv or slots
  bool raw = false;
  std::string rate;  // "" for no time column
  bool decimalComma = false;
  bool noHeader = false;
  std::string outputDirectory;  // "" for the working directory
  bool skipExisting = false;
  bool partial = false;
};

// Adds the options of convert to `app`; the returned run converts as they say.
CommandRun DefineConvert(CLI::App& app);

// Returns the rate in `text` when it is a finite number above zero, else 0.
double ParseRate(const std::string& text);

// Converts the logs that `options` name. Returns the exit status: 0 when every log was converted
// or skipped, 1 when any failed.
int RunConvert(const ConvertOptions& options);

// tezconv plot: a quick-look SVG sheet of each log, one panel per channel.
#pragma once

#include <string>

#include "log_options.h"

struct PlotOptions {
  LogOptions logs;
  std::string outputDirectory;  // "" for the working directory
};

// Writes DIR/<log name without its last extension>.svg for each log that `options` name. Returns
// the exit status: 0 when every sheet was written, 1 when any failed.
int RunPlot(const PlotOptions& options);

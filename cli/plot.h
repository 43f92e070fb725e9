// tezconv plot: a quick-look SVG sheet of each log, one panel per channel.
#pragma once

#include <string>

#include "batch/log_options.h"

struct PlotOptions {
  LogOptions logs;
  std::string outputDirectory;  // "" for the working directory
  std::string rate;             // samples per second for an x axis in seconds; "" for samples
  bool index = false;           // DIR/index.html as well
  bool update = false;          // draw only the sheets missing or older than their logs
  bool partial = false;         // taken as convert takes it: plot draws any log's whole samples
};

// Writes DIR/<log name without its last extension>.svg for each log that `options` name, and with
// `index` DIR/index.html, a row for every log of the list, those that failed too. Returns the exit
// status: 0 when every sheet (and the index) was written, 1 when any failed.
int RunPlot(const PlotOptions& options);

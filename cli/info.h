// tezconv info: what each log holds, as a table for people or JSON Lines for scripts.
#pragma once

#include "batch/log_options.h"

struct InfoOptions {
  LogOptions logs;
  bool json = false;
};

// Reports on the logs that `options` name, in their order, on standard output. Returns the exit
// status: 0 when every log was reported, 1 when any could not be read.
int RunInfo(const InfoOptions& options);

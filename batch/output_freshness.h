// Whether a log's outputs are up to date, as make judges a target against what it is made from:
// by modification times, an output no older than its log being up to date.
#pragma once

#include <vector>

#include "text/tez_char.h"

// Returns whether every output of `names` in the directory `directoryPath` is a regular file (a
// link is followed) modified no earlier than the log at `logPath`. False when an output is missing
// or anything else, and when the log's time cannot be read (the log then fails when opened).
bool OutputsUpToDate(const TezString& directoryPath, const std::vector<TezString>& names,
                     const TezString& logPath);

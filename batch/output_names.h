// The names of the outputs of a log, in the output directory.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "text/tez_char.h"

// Returns "<logName without its last extension>.<extension>" ("vemo00_x.txt" gives
// "vemo00_x.csv"; a name that begins with its only dot keeps it).
TezString NameWithExtension(const TezString& logName, std::string_view extension);

// Returns "<what> <path>: <reason>" for an output that failed, its path being `name` in the
// output directory `directory` as the command line gave it ("" or "." for the working directory,
// where the name stands alone), escaped for a message: "cannot write out/vemo00_x.csv: Permission
// denied".
std::string OutputFailure(std::string_view what, const TezString& directory, const TezString& name,
                          std::string_view reason);

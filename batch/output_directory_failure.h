// The message of an output directory that cannot be opened.
#pragma once

#include <string>

#include "text/tez_char.h"

// Returns "cannot be the output directory: <why>" for `path`, which could not be opened for
// `reason` (the system's): a dangling symbolic link on its way is named as such, where the system
// would say only that the file exists.
std::string OutputDirectoryFailure(const TezString& path, const std::string& reason);

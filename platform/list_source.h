// Where a --files-from list comes from: a file, or standard input for "-". Either may be a pipe,
// which is read to its end, waiting as a pipe does.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "text/tez_char.h"

// Calls `onChunk` with the bytes of `path` (standard input when `standardInput`) in order, to the
// end. Returns false with the system's reason when it cannot be opened or read.
bool ReadListSource(const TezString& path, bool standardInput,
                    const std::function<void(std::string_view)>& onChunk, std::string& reason);

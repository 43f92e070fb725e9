// Standard output, which only --help and --version write to: the commands' data go to files.
#pragma once

#include <string_view>

// Holds the place of each standard stream that is closed, so that no file the call opens takes
// it (error lines would go into it); using the stream still fails as when it was closed.
void HoldClosedStandardStreams();

// Writes `text` (UTF-8) to standard output whole. Returns false when it could not.
bool WriteStandardOutput(std::string_view text);

// Standard output, which only --help and --version write to: the commands' data go to files.
#pragma once

#include <string_view>

// Writes `text` (UTF-8) to standard output whole. Returns false when it could not.
bool WriteStandardOutput(std::string_view text);

// Standard error, where the command line's messages and its progress display go.
#pragma once

#include <string_view>

// Returns whether standard error is a terminal (a console on Windows).
bool ErrorStreamIsTerminal();

// Writes `text` (UTF-8) to standard error in one piece, as far as the system allows. Failures are
// ignored: there is nowhere left to tell them.
void WriteErrorText(std::string_view text);

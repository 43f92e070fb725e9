// The texts of the command line's messages on standard error.
#pragma once

#include <string>
#include <string_view>

// Returns `bytes` (a name as NameBytes gives it) fit to show on one line of a terminal: control
// characters as "\n", "\r", "\t" or "\xNN" (C1 controls as "\u0085"), and each byte that is not
// part of well-formed UTF-8 as "\xNN". Everything else, backslashes included, stays as it is.
std::string EscapedName(std::string_view bytes);

// Returns "tezconv: <escaped name>: <reason>\n".
std::string FailureLine(std::string_view nameBytes, std::string_view reason);

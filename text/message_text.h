// The texts of the command line's messages on standard error.
#pragma once

#include <string>
#include <string_view>

// Returns `bytes` (a name as NameBytes gives it) fit to show on one line of a terminal: control
// characters as "\n", "\r", "\t" or "\xNN" (C1 controls as "\u0085"), and each byte that is not
// part of well-formed UTF-8 as "\xNN". A blank at the start or the end (a space as "\x20", a
// no-break or other Unicode space as "\u00a0"...), which would not show, is escaped too, so that
// a name of spaces alone reads as one. Everything else, backslashes included, stays as it is.
std::string EscapedName(std::string_view bytes);

// Returns the first characters of `bytes`, `most` bytes at most, escaped as by EscapedName, and
// "..." after them when that is not the whole.
std::string EscapedStart(std::string_view bytes, std::size_t most);

// Returns "tezconv: <escaped name>: <reason>\n", an empty name as ''.
std::string FailureLine(std::string_view nameBytes, std::string_view reason);

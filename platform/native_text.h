// Names between the platform's own form (TezString) and the bytes that the command-line parser,
// the list of logs and the messages carry: on POSIX the same bytes, with no conversion; on Windows
// UTF-8, with an unpaired surrogate of a file name kept in its three-byte form (WTF-8) so that
// every name the file system accepts survives the round trip.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "text/tez_char.h"

// Returns the program's arguments after its name. On Windows they come from the wide-character
// command line, whatever `argv` holds.
std::vector<std::string> CommandLineArguments(int argc, char** argv);

// Returns the name that `bytes` stand for. On Windows a byte that is not part of a well-formed
// sequence becomes U+FFFD, and so do the three-byte forms of a high and a low surrogate that
// follow each other (their character has one form, its four bytes), so that no two byte strings
// name one file.
TezString NativeName(std::string_view bytes);

// Returns the bytes that stand for `name`, the inverse of NativeName.
std::string NameBytes(const TezString& name);

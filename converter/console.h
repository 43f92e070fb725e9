// The program's console: standard output for every text it prints, standard input for the
// operator's answers. Every text reaches the console when printed, line end or not.
#pragma once

#include <string_view>

// Prepares the console for the run; call once, first.
void ConsoleBegin();

// Writes `text` to standard output at once, as one write where the platform allows. Failures
// are not reported: the console is the only place a failure could be told.
void ConsoleWrite(std::string_view text);

// The value ConsoleReadChar returns at the end of input or on a read error.
inline constexpr int kConsoleEnd = -1;

// Returns the next character of standard input (a byte on POSIX, a UTF-16 unit on Windows), or
// kConsoleEnd.
int ConsoleReadChar();

// Gives one character back, so that the next ConsoleReadChar returns it again.
void ConsoleUnreadChar(int c);

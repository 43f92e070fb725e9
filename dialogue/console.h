// The dialogue's console I/O: standard output for every text the run prints, standard input for
// the operator's answers (and for the Escape wait when there is no keyboard to watch). This is not
// the keyboard the Escape wait watches: that is escape_wait.h. Every text reaches standard output
// when printed, line end or not.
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

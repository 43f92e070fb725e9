// Taking a POSIX terminal for the Escape wait and giving it back as it was, on every way out.
#pragma once

// Puts terminal `fd` into the wait mode until TerminalGiveBack: no line editing and no echo,
// reads that return at once; everything else, such as Ctrl+C sending SIGINT, as it was. Should
// SIGHUP, SIGINT, SIGQUIT or SIGTERM end the program first, or the program exit, the saved
// settings are put back before.
// While the program is stopped (Ctrl+Z) the terminal has the saved settings; continued in the
// foreground, it is in the wait mode again.
// Returns false, changing nothing, when `fd` is not a terminal, its settings cannot be set, or
// a terminal is already taken.
bool TerminalTake(int fd);

// Puts back the settings TerminalTake saved and the signal actions it replaced. Does nothing
// when no terminal is taken.
void TerminalGiveBack();

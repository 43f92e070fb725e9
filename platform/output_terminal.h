// Whether standard output is a terminal, and one that shows the block characters of the sparklines.
#pragma once

// Returns true when standard output is a terminal (a console on Windows) whose character set has
// the block characters U+2581-U+2588: on POSIX a terminal other than "dumb" in a UTF-8 locale.
bool OutputShowsBlockCharacters();

// Returns true when standard output is a terminal (a console on Windows).
bool OutputIsTerminal();

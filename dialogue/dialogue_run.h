// The dialogue run: three questions to the operator, one channel of one log converted into an
// engineering-value file and a raw-count file in the working directory, then a wait for Escape.
#pragma once

// Runs the dialogue on the console to its end. Returns the program's exit status, always 0: the
// run tells its failures on the console alone.
int RunDialogue();
